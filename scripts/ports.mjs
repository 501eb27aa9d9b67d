// The loopback ports of the local setup, named once for the scripts, the test suites and
// the benchmarks (the top-level CMakeLists.txt names the service's and the dev server's for
// the build). Each suite has a port of its own, so suites can run side by side.
//   node scripts/ports.mjs NAME    prints one, for the shell scripts

export const ports = {
  /** The local service of `make run` and the benchmarks; a default build's API_BASE_URL. */
  service: 8787,
  /** The UI's dev server (`npm --prefix ui run dev`), loaded by a PLOTLOOM_DEV_SERVER build. */
  devServer: 1420,
  /** The look suite's service (scripts/test-look). */
  lookService: 8796,
  /** The browser tests' service (scripts/test-e2e). */
  e2eService: 8797,
  /** The browser tests' static server of the built UI. */
  e2eApp: 8798,
  /** The field suite's service address behind TLS and the network relay (scripts/test-field). */
  fieldApi: 8790,
  /** The exporter tests' service (scripts/test-export). */
  exportService: 8798,
};

/** "http://127.0.0.1:PORT": every server of the local setup listens on loopback. */
export const loopback = (port) => `http://127.0.0.1:${port}`;

if (process.argv[1] === import.meta.filename) {
  const name = process.argv[2];
  if (!Object.hasOwn(ports, name ?? "")) {
    console.error(`ports: no port named ${name}; known: ${Object.keys(ports).join(", ")}`);
    process.exit(2);
  }
  console.log(ports[name]);
}
