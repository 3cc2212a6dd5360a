// Cross-checks of the BLAKE module against @noble/hashes. Reads one request
// per line from standard input, "BITS MESSAGE" (the output size 224, 256, 384
// or 512 and the message in hex, "-" when empty), and writes the digest in
// hex for each.
import { createRequire } from 'node:module';
import { readFileSync } from 'node:fs';

const require = createRequire(process.env.QUORVELLA_XCHECK + '/package.json');
const { blake224, blake256, blake384, blake512 } = require('@noble/hashes/blake1');
const { bytesToHex, hexToBytes } = require('@noble/hashes/utils');

const hashes = { 224: blake224, 256: blake256, 384: blake384, 512: blake512 };

const out = [];
for (const line of readFileSync(0, 'utf8').split('\n')) {
  if (!line.trim()) continue;
  const [bits, msg] = line.trim().split(/\s+/);
  out.push(bytesToHex(hashes[bits](hexToBytes(msg === '-' ? '' : msg))));
}
process.stdout.write(out.map((s) => s + '\n').join(''));
