// A TCP relay on loopback that gives each connection the network people really have: a
// round-trip time and a bandwidth per direction. It can also go silent (hold every byte),
// go away (refuse new connections, reset the open ones) and cut the open connections with a
// TCP reset. It counts the bytes it carries. Everything it holds is bounded: a direction
// that has more than QUEUE_LIMIT bytes in flight stops reading until it drains.
import net from "node:net";

const QUEUE_LIMIT = 4 * 1024 * 1024;

// One direction of one connection: bytes come in, and leave no earlier than half a round
// trip later and no faster than the bandwidth allows.
class Lane {
  constructor(from, to, shape, counter) {
    this.from = from;
    this.to = to;
    this.shape = shape;
    this.counter = counter;
    this.queue = []; // { chunk, due }
    this.queued = 0;
    this.wireFree = 0; // when the last queued byte has left, at the bandwidth
    this.timer = undefined;
    from.on("data", (chunk) => this.take(chunk));
  }

  take(chunk) {
    const { oneWayMs, bitsPerSecond } = this.shape();
    const now = performance.now();
    const sendMs = bitsPerSecond ? (chunk.length * 8 * 1000) / bitsPerSecond : 0;
    this.wireFree = Math.max(this.wireFree, now) + sendMs;
    this.queue.push({ chunk, due: this.wireFree + oneWayMs });
    this.queued += chunk.length;
    if (this.queued > QUEUE_LIMIT) this.from.pause();
    this.pump();
  }

  pump() {
    if (this.timer || this.shape().silent) return;
    const now = performance.now();
    while (this.queue.length && this.queue[0].due <= now) {
      const { chunk } = this.queue.shift();
      this.queued -= chunk.length;
      this.counter.bytes += chunk.length;
      if (!this.to.destroyed) this.to.write(chunk);
    }
    if (this.queued <= QUEUE_LIMIT && this.from.isPaused()) this.from.resume();
    if (this.queue.length) {
      this.timer = setTimeout(
        () => {
          this.timer = undefined;
          this.pump();
        },
        Math.max(0, this.queue[0].due - now),
      );
    }
  }

  stop() {
    clearTimeout(this.timer);
    this.timer = undefined;
    this.queue.length = 0;
  }
}

export async function startRelay({ port, targetPort, rttMs = 0, megabitsPerSecond = 0 }) {
  const state = { rttMs, megabitsPerSecond, silent: false, up: true };
  const shape = () => ({
    oneWayMs: state.rttMs / 2,
    bitsPerSecond: state.megabitsPerSecond * 1e6,
    silent: state.silent,
  });
  const counters = { up: { bytes: 0 }, down: { bytes: 0 }, connections: 0 };
  const pairs = new Set();

  const server = net.createServer({ pauseOnConnect: true }, (client) => {
    if (!state.up) return client.resetAndDestroy();
    counters.connections += 1;
    const upstream = net.connect({ host: "127.0.0.1", port: targetPort });
    const pair = { client, upstream, lanes: [] };
    pairs.add(pair);
    const end = (error) => {
      if (!pairs.delete(pair)) return;
      for (const lane of pair.lanes) lane.stop();
      // A reset on one side is passed on as a reset, an orderly end as an end.
      if (error) {
        client.resetAndDestroy();
        upstream.resetAndDestroy();
      } else {
        client.destroy();
        upstream.destroy();
      }
    };
    upstream.once("connect", () => {
      pair.lanes.push(new Lane(client, upstream, shape, counters.up));
      pair.lanes.push(new Lane(upstream, client, shape, counters.down));
      client.resume();
    });
    for (const socket of [client, upstream]) {
      socket.on("error", end);
      socket.on("close", () => end());
    }
  });

  await new Promise((resolve, reject) => {
    server.once("error", reject);
    server.listen(port, "127.0.0.1", resolve);
  });

  const resetAll = () => {
    for (const pair of [...pairs]) {
      pairs.delete(pair);
      for (const lane of pair.lanes) lane.stop();
      pair.client.resetAndDestroy();
      pair.upstream.resetAndDestroy();
    }
  };

  return {
    port: server.address().port,
    counters,
    /** The round trip and bandwidth of every connection from now on (0: no limit). */
    shape(rtt, megabits) {
      state.rttMs = rtt;
      state.megabitsPerSecond = megabits;
    },
    /** Holds every byte, in both directions, until `speak`. */
    silence() {
      state.silent = true;
    },
    speak() {
      state.silent = false;
      for (const pair of pairs) for (const lane of pair.lanes) lane.pump();
    },
    /** Resets every open connection. */
    cut: resetAll,
    /** The service is gone: new connections are reset at once, the open ones too. */
    down() {
      state.up = false;
      resetAll();
    },
    up() {
      state.up = true;
    },
    openConnections: () => pairs.size,
    async close() {
      resetAll();
      await new Promise((resolve) => server.close(resolve));
    },
  };
}
