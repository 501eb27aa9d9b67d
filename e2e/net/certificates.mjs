// Certificates made at test time with openssl, in a folder of the caller's: a test CA and a
// certificate it signs for 127.0.0.1, and, for the failures, one for the same address signed
// by a CA nobody trusts and one of the test CA's that has expired.
import { execFileSync } from "node:child_process";
import { mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";

// A new P-256 key, unencrypted, written to `key`.
const NEW_KEY = (key) => [
  "-newkey",
  "ec",
  "-pkeyopt",
  "ec_paramgen_curve:P-256",
  "-nodes",
  "-keyout",
  key,
];

const openssl = (...args) => execFileSync("openssl", args, { stdio: ["ignore", "pipe", "pipe"] });

function makeCa(dir, name) {
  const key = join(dir, `${name}-key.pem`);
  const cert = join(dir, `${name}.pem`);
  openssl(
    "req",
    "-x509",
    ...NEW_KEY(key),
    "-out",
    cert,
    "-days",
    "30",
    "-subj",
    `/CN=plotloom ${name}`,
    "-addext",
    "basicConstraints=critical,CA:TRUE",
    "-addext",
    "keyUsage=critical,keyCertSign",
  );
  return { key, cert };
}

// A certificate for `host` (an IP address) signed by `ca`, valid `days` from `start`.
function makeLeaf(dir, name, ca, host, { notBefore, notAfter }) {
  const key = join(dir, `${name}-key.pem`);
  const csr = join(dir, `${name}.csr`);
  const cert = join(dir, `${name}.pem`);
  const ext = join(dir, `${name}.ext`);
  writeFileSync(
    ext,
    [
      "basicConstraints=critical,CA:FALSE",
      "keyUsage=critical,digitalSignature",
      "extendedKeyUsage=serverAuth",
      `subjectAltName=IP:${host}`,
    ].join("\n"),
  );
  openssl("req", "-new", ...NEW_KEY(key), "-out", csr, "-subj", `/CN=${host}`);
  // `openssl x509` takes no start date, `openssl ca` does: a minimal CA database per leaf.
  const db = join(dir, `${name}-db`);
  mkdirSync(db, { recursive: true });
  writeFileSync(join(db, "index.txt"), "");
  writeFileSync(join(db, "serial"), `${Date.now().toString(16).padStart(16, "0")}\n`);
  const config = join(db, "ca.cnf");
  writeFileSync(
    config,
    [
      "[ca]",
      "default_ca = test",
      "[test]",
      `database = ${join(db, "index.txt")}`,
      `serial = ${join(db, "serial")}`,
      `new_certs_dir = ${db}`,
      "default_md = sha256",
      "policy = any",
      "unique_subject = no",
      "[any]",
      "commonName = supplied",
    ].join("\n"),
  );
  openssl(
    "ca",
    "-batch",
    "-config",
    config,
    "-cert",
    ca.cert,
    "-keyfile",
    ca.key,
    "-in",
    csr,
    "-out",
    cert,
    "-extfile",
    ext,
    "-startdate",
    notBefore,
    "-enddate",
    notAfter,
    "-notext",
  );
  return { key, cert };
}

// openssl's date form, UTC: YYYYMMDDHHMMSSZ.
const stamp = (date) => date.toISOString().replace(/[-:T]/g, "").slice(0, 14) + "Z";

export function makeCertificates(dir, host = "127.0.0.1") {
  mkdirSync(dir, { recursive: true });
  const day = 24 * 3600 * 1000;
  const now = Date.now();
  const ca = makeCa(dir, "test-ca");
  const stranger = makeCa(dir, "stranger-ca");
  const current = {
    notBefore: stamp(new Date(now - day)),
    notAfter: stamp(new Date(now + 30 * day)),
  };
  const good = makeLeaf(dir, "service", ca, host, current);
  const untrusted = makeLeaf(dir, "untrusted", stranger, host, current);
  const expired = makeLeaf(dir, "expired", ca, host, {
    notBefore: stamp(new Date(now - 60 * day)),
    notAfter: stamp(new Date(now - 30 * day)),
  });
  const read = ({ key, cert }) => ({
    key: readFileSync(key),
    cert: readFileSync(cert),
    certFile: cert,
  });
  return { ca: ca.cert, good: read(good), untrusted: read(untrusted), expired: read(expired) };
}
