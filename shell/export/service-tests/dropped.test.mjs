// A service that takes the connection and drops it: the exporter fails with the network's
// exit status and writes nothing.
import assert from "node:assert/strict";
import { mkdtempSync, readdirSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { test } from "node:test";
import { runExporter } from "./exporter.mjs";
import { dataHome, startDroppingServer } from "./service.mjs";

test("a service that drops every connection is a network failure", async () => {
  const server = await startDroppingServer();
  try {
    for (const args of [
      ["list"],
      ["storyboard", "1", "--episode", "1", "-o", "b.pdf"],
      ["animatic", "1", "--episode", "1", "-o", "a.mp4"],
    ]) {
      const folder = mkdtempSync(join(tmpdir(), "plotloom-export-out-"));
      const before = server.connections();
      const run = await runExporter(dataHome("some-session"), args, folder);
      assert.equal(run.status, 4, run.stderr);
      assert.match(
        run.stderr,
        /^plotloom-export: cannot reach http:\/\/127\.0\.0\.1:\d+\/api\/dramas/,
      );
      assert.equal(run.stdout.length, 0);
      assert.deepEqual(readdirSync(folder), []);
      assert.ok(server.connections() > before, "the exporter did connect");
    }
  } finally {
    await server.stop();
  }
});
