// Cross-check of the chain trust of one block: 2^256 / (target + 1) for the
// target of a compact nBits, 0 when the target is not positive, taken to 256
// bits, in BigInt arithmetic. One nBits (8 hex digits) per line in, the trust
// as 64 hex digits per line out.
import { readFileSync } from 'node:fs';

const MOD = 1n << 256n;

function target(nBits) {
  const size = nBits >>> 24;
  const mantissa = BigInt(nBits & 0x007fffff);
  const negative = (nBits & 0x00800000) !== 0;
  const value = size <= 3 ? mantissa >> BigInt(8 * (3 - size)) : mantissa << BigInt(8 * (size - 3));
  return negative ? -value : value;
}

function trust(nBits) {
  const t = target(nBits);
  if (t <= 0n) return 0n;
  return ((1n << 256n) / (t + 1n)) % MOD;
}

const lines = readFileSync(0, 'utf8').split('\n').filter((l) => l.length > 0);
for (const line of lines)
  console.log(trust(parseInt(line, 16) >>> 0).toString(16).padStart(64, '0'));
