import { parseFlags, USAGE } from "./config.js";
import { startService } from "./service.js";

async function main(): Promise<void> {
  let options;
  try {
    options = parseFlags(process.argv.slice(2));
  } catch (error) {
    console.error(`localservice: ${error instanceof Error ? error.message : error}\n${USAGE}`);
    process.exit(2);
  }
  if (options === "help") {
    console.log(USAGE);
    return;
  }
  const service = await startService(options);
  console.log(`localservice listening on ${service.url}`);
  console.log(
    `[localservice] database: ${options.db}; speed ${options.speed}; dev controls ${options.devControls ? "on" : "off"}`,
  );
  const stop = () => {
    service.close().then(
      () => process.exit(0),
      () => process.exit(1),
    );
  };
  process.once("SIGINT", stop);
  process.once("SIGTERM", stop);
  // Started in the background (by `make run` through npm), a killed parent
  // would otherwise leave us holding the port; follow it when it goes.
  const parent = process.ppid;
  setInterval(() => {
    if (process.ppid !== parent) stop();
  }, 1000).unref();
}

main().catch((error: unknown) => {
  console.error(`localservice: failed to start: ${error instanceof Error ? error.message : error}`);
  process.exit(1);
});
