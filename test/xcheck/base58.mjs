// Cross-checks of the base58 coding against the npm packages bs58 and
// bs58check. Reads one request per line from standard input and writes one
// answer line for each; bytes are hex, "x" marks a text that does not decode.
//
//   enc HEX      -> base58 text
//   dec TEXT     -> bytes
//   cenc HEX     -> base58 text with the four check bytes
//   cdec TEXT    -> bytes without the check bytes
import { createRequire } from 'node:module';
import { readFileSync } from 'node:fs';

const require = createRequire(process.env.QUORVELLA_XCHECK + '/package.json');
const unwrap = (m) => m.default ?? m;
const bs58 = unwrap(require('bs58'));
const bs58check = unwrap(require('bs58check'));

const hex = (bytes) => Buffer.from(bytes).toString('hex');
const bytes = (h) => Uint8Array.from(Buffer.from(h ?? '', 'hex'));
const orX = (f) => {
  try {
    return hex(f());
  } catch {
    return 'x';
  }
};

const handlers = {
  enc: (h) => bs58.encode(bytes(h)),
  dec: (text) => orX(() => bs58.decode(text ?? '')),
  cenc: (h) => bs58check.encode(bytes(h)),
  cdec: (text) => orX(() => bs58check.decode(text ?? '')),
};

const lines = readFileSync(0, 'utf8').split('\n').filter((line) => line.length > 0);
for (const line of lines) {
  const [op, arg] = line.split(' ');
  process.stdout.write(handlers[op](arg) + '\n');
}
