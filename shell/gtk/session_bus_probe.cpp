/*
 * Makes a trial connection to the session bus and waits for it in a private main loop, so the
 * caller gets a plain yes or no. The connect callback records the outcome in a Probe on the
 * caller's stack, and a timer cancels the attempt at the limit.
 */
#include "session_bus_probe.h"

#include <gio/gio.h>

namespace plotloom::gtk {
namespace {

struct Probe {
  bool finished = false;
  bool answered = false;
};

void on_connected(GObject*, GAsyncResult* result, gpointer data) {
  auto* probe = static_cast<Probe*>(data);
  GError* error = nullptr;
  if (GDBusConnection* connection = g_dbus_connection_new_for_address_finish(result, &error)) {
    probe->answered = true;
    g_dbus_connection_close_sync(connection, nullptr, nullptr);
    g_object_unref(connection);
  } else {
    g_error_free(error);
  }
  probe->finished = true;
}

}  // namespace

bool session_bus_answers(std::chrono::milliseconds limit) {
  gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  if (address == nullptr) return true;
  // A context of its own, so nothing else runs while the bus is asked.
  GMainContext* context = g_main_context_new();
  // Must come before the connect call: GIO delivers the callback to the context that is the
  // thread's default at that moment, and the loop below runs only this one.
  g_main_context_push_thread_default(context);
  GCancellable* cancellable = g_cancellable_new();
  Probe probe;
  g_dbus_connection_new_for_address(
      address,
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, cancellable, on_connected, &probe);
  GSource* timer = g_timeout_source_new(static_cast<guint>(limit.count()));
  g_source_set_callback(
      timer,
      [](gpointer c) {
        // Cancelling does not end the wait itself: it makes the pending connect finish with an
        // error, so on_connected still runs and sets finished before Probe leaves the stack.
        g_cancellable_cancel(static_cast<GCancellable*>(c));
        return G_SOURCE_REMOVE;
      },
      cancellable, nullptr);
  g_source_attach(timer, context);
  while (!probe.finished) g_main_context_iteration(context, TRUE);
  g_source_destroy(timer);
  g_source_unref(timer);
  g_object_unref(cancellable);
  g_main_context_pop_thread_default(context);
  g_main_context_unref(context);
  g_free(address);
  return probe.answered;
}

void set_the_session_bus_aside() {
  g_setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/dev/null", TRUE);
}

}  // namespace plotloom::gtk
