// Cross-check of the Keccak module against @noble/hashes (the Keccak of the
// final-round submission, not SHA3). Reads one request per line from standard
// input and writes one answer line for each; all values are hex.
//
//   SIZE MESSAGE   -> Keccak-SIZE digest (SIZE 224, 256, 384 or 512; "-" for an empty message)
import { createRequire } from 'node:module';
import { readFileSync } from 'node:fs';

const require = createRequire(process.env.QUORVELLA_XCHECK + '/package.json');
const { keccak_224, keccak_256, keccak_384, keccak_512 } = require('@noble/hashes/sha3');
const { bytesToHex, hexToBytes } = require('@noble/hashes/utils');

const members = { 224: keccak_224, 256: keccak_256, 384: keccak_384, 512: keccak_512 };
for (const line of readFileSync(0, 'utf8').split('\n')) {
  if (!line) continue;
  const [size, msg] = line.split(' ');
  console.log(bytesToHex(members[size](hexToBytes(msg === '-' ? '' : msg))));
}
