# Sourced by the scripts that open windows. `on_own_display "$@"` runs the calling script
# again on a virtual display of its own (xvfb-run -a takes a free one) and does not come
# back; inside that display it does nothing. `on_a_display "$@"` does the same only when
# there is no display yet, so a developer's own screen is used as it is.

on_own_display() {
  [ -z "${PLOTLOOM_IN_XVFB:-}" ] || return 0
  exec env PLOTLOOM_IN_XVFB=1 xvfb-run -a -s "-screen 0 1920x1080x24" "$0" "$@"
}

on_a_display() {
  [ -n "${DISPLAY:-}" ] || on_own_display "$@"
}
