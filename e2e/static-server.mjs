// Serves the test build of the UI on loopback, the way the shell serves its
// embedded assets: a known file by its path, anything else gets index.html.
import { createServer } from "node:http";
import { readFile } from "node:fs/promises";
import { extname, join, normalize, resolve } from "node:path";
import { ports } from "../scripts/ports.mjs";

const [dirArg, portArg] = process.argv.slice(2);
const root = resolve(dirArg ?? "../build/e2e-dist");
const port = Number(portArg ?? ports.e2eApp);

const types = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript; charset=utf-8",
  ".css": "text/css; charset=utf-8",
};

async function fileFor(urlPath) {
  const rel = normalize(decodeURIComponent(urlPath)).replace(/^(\.\.[/\\])+/, "");
  const full = join(root, rel);
  if (full.startsWith(root + "/") && extname(full)) {
    try {
      return { body: await readFile(full), type: types[extname(full)] };
    } catch {
      // fall through to the entry page
    }
  }
  return { body: await readFile(join(root, "index.html")), type: types[".html"] };
}

createServer(async (req, res) => {
  try {
    const { body, type } = await fileFor(new URL(req.url ?? "/", "http://x").pathname);
    res.writeHead(200, { "content-type": type ?? "application/octet-stream" });
    res.end(body);
  } catch (err) {
    res.writeHead(500, { "content-type": "text/plain" });
    res.end(String(err));
  }
}).listen(port, "127.0.0.1", () => {
  console.log(`static server for ${root} on http://127.0.0.1:${port}`);
});
