// A second derivation of the Ruvedize groups, on BigInt and the SHA-256 of
// @noble/hashes, for the cross-check of the C++ one. Reads one request per
// line from standard input and writes one answer line for each; numbers are
// hex, most significant digit first.
//
//   prime BITS SEED        -> P OUTSEED COUNTER   (SEED, OUTSEED: 32 bytes, byte 0 first)
//   params N AUX LEVEL P   -> coin p q g h, internal p q g h, qrn g h, serial g h, at level 80
//                             (P, the serial group's modulus, comes from the side under test:
//                             its search is checked there; here only its generators are derived)
import { createRequire } from 'node:module';
import { readFileSync } from 'node:fs';

const require = createRequire(process.env.QUORVELLA_XCHECK + '/package.json');
const { sha256 } = require('@noble/hashes/sha256');
const { bytesToHex, hexToBytes } = require('@noble/hashes/utils');

const sha256d = (bytes) => sha256(sha256(bytes));
const concat = (parts) => {
  const out = new Uint8Array(parts.reduce((n, p) => n + p.length, 0));
  let pos = 0;
  for (const p of parts) { out.set(p, pos); pos += p.length; }
  return out;
};

// Little-endian bytes of a non-negative number, and back.
const leToNumber = (bytes) => { let n = 0n; for (let i = bytes.length - 1; i >= 0; i--) n = (n << 8n) | BigInt(bytes[i]); return n; };
const numberToLe = (n, len) => { const out = new Uint8Array(len); for (let i = 0; i < len; i++) { out[i] = Number(n & 255n); n >>= 8n; } return out; };
const bitLength = (n) => n === 0n ? 0 : n.toString(2).length;

// The serialized forms: compact size, a number's sign-magnitude bytes, a text, a uint32.
const compactSize = (n) => n < 253 ? Uint8Array.of(n) : concat([Uint8Array.of(253), numberToLe(BigInt(n), 2)]);
const numberForm = (n) => {
  let bytes = numberToLe(n, Math.ceil(bitLength(n) / 8));
  if (bytes.length && bytes[bytes.length - 1] & 0x80) bytes = concat([bytes, Uint8Array.of(0)]);
  return concat([compactSize(bytes.length), bytes]);
};
const textForm = (s) => concat([compactSize(s.length), new TextEncoder().encode(s)]);
const u32Form = (n) => numberToLe(BigInt(n), 4);
const SEP = textForm('||');

const modPow = (b, e, m) => {
  let r = 1n; b %= m;
  for (; e > 0n; e >>= 1n, b = (b * b) % m) if (e & 1n) r = (r * b) % m;
  return r;
};
const gcd = (a, b) => { a = a < 0n ? -a : a; while (b) [a, b] = [b, a % b]; return a; };
const isSmallPrime = (n) => {
  if (n < 2n) return false;
  for (let d = 2n; d * d <= n; d++) if (n % d === 0n) return false;
  return true;
};

const seedPlus = (seed, n) => numberToLe((leToNumber(seed) + BigInt(n)) % (1n << 256n), 32);
const rehash = (seed) => sha256d(seed);
const labelSeed = (N, aux, level, label) =>
  sha256d(concat([numberForm(N), SEP, u32Form(level), SEP, textForm(aux), SEP, textForm(label)]));
const generatorSeed = (seed, pSeed, qSeed, label, index, count) =>
  sha256d(concat([seed, SEP, pSeed, SEP, qSeed, SEP, textForm(label), SEP, u32Form(index), SEP, u32Form(count)]));

function seededInteger(bits, seed) {
  const n = Math.ceil(bits / 256);
  let r = 0n;
  for (let i = 0; i < n; i++) r += leToNumber(rehash(seedPlus(seed, i))) << BigInt(256 * i);
  const top = 1n << BigInt(bits - 1);
  return { value: top + (r % top), iterations: n };
}

// Shawe-Taylor; past the top of the range the search starts again at the
// smallest t that keeps the length.
function seededPrime(bits, seed, state) {
  if (bits <= 32) {
    let primeSeed = seed;
    state.counter = 0;
    for (;;) {
      const c = seededInteger(bits, primeSeed);
      primeSeed = seedPlus(primeSeed, c.iterations + 1);
      state.counter++;
      const v = c.value & 0xffffffffn;
      const candidate = 2n * (v / 2n) + 1n;
      if (isSmallPrime(candidate)) { state.seed = primeSeed; return candidate; }
      if (state.counter >= 4 * bits) throw new Error('no prime');
    }
  }
  const c0 = seededPrime(Math.ceil(bits / 2) + 1, seed, state);
  const x = seededInteger(bits, state.seed);
  state.seed = seedPlus(state.seed, x.iterations + 1);
  const top = 1n << BigInt(bits);
  const bottom = ((1n << BigInt(bits - 1)) + 2n * c0 - 1n) / (2n * c0);
  let t = x.value / (2n * c0);
  for (let attempt = 0; attempt < 10000; attempt++, t++) {
    if (2n * t * c0 > top) t = bottom;
    const c = 2n * t * c0 + 1n;
    state.counter++;
    const a0 = seededInteger(bitLength(c), state.seed);
    const a = 2n + (a0.value % (c - 3n));
    state.seed = seedPlus(state.seed, a0.iterations + 1);
    const z = modPow(a, 2n * t, c);
    if (gcd(c, z - 1n) === 1n && modPow(z, c0, c) === 1n) return c;
  }
  throw new Error('too many tests');
}

function findGenerator(seed, pSeed, qSeed, p, q, index) {
  const e = (p - 1n) / q;
  for (let count = 1; count < 10000; count++) {
    const r = modPow(leToNumber(generatorSeed(seed, pSeed, qSeed, 'ggen', index, count)), e, p);
    if (r > 1n) return r;
  }
  throw new Error('no generator');
}

function deriveGroup(seed, pBits, qBits) {
  const qState = {}, pState = {};
  const q = seededPrime(qBits, seed, qState);
  const p0 = seededPrime(Math.ceil(pBits / 2) + 1, qState.seed, pState);
  const last = pState.counter + 4 * pBits;
  const x = seededInteger(pBits, pState.seed);
  pState.seed = seedPlus(pState.seed, x.iterations + 1);
  const step = 2n * q * p0;
  let t = x.value / step;
  for (; pState.counter <= last; pState.counter++, t++) {
    if (t * step + 1n > 1n << BigInt(pBits)) t = (1n << BigInt(pBits - 1)) / step;
    const p = t * step + 1n;
    const a0 = seededInteger(pBits, pState.seed);
    pState.seed = seedPlus(pState.seed, a0.iterations + 1);
    const a = 2n + (a0.value % (p - 3n));
    const z = modPow(a, 2n * t * q, p);
    if (gcd(p, z - 1n) === 1n && modPow(z, p0, p) === 1n)
      return [p, q, findGenerator(seed, pState.seed, qState.seed, p, q, 1), findGenerator(seed, pState.seed, qState.seed, p, q, 2)];
  }
  throw new Error('no modulus');
}

const hex = (n) => n.toString(16);
for (const line of readFileSync(0, 'utf8').split('\n')) {
  if (!line) continue;
  const [kind, ...args] = line.split(' ');
  if (kind === 'prime') {
    const state = {};
    const p = seededPrime(Number(args[0]), hexToBytes(args[1]), state);
    console.log([hex(p), bytesToHex(state.seed), state.counter].join(' '));
  } else {
    const N = BigInt('0x' + args[0]), aux = args[1], level = Number(args[2]);
    const nBits = bitLength(N);
    const coin = deriveGroup(labelSeed(N, aux, level, 'COIN_COMMITMENT_GROUP'), 1024, 256);
    const internal = deriveGroup(labelSeed(N, aux, level, 'ACCUMULATOR_INTERNAL_COMMITMENT_GROUP'), 556, 257);
    const qrn = ['G', 'H'].map((s) => {
      const x = seededInteger(nBits - 1, labelSeed(N, aux, level, 'ACCUMULATOR_QRN_COMMITMENT_GROUP' + s)).value;
      return (x * x) % N;
    });
    // The serial group: order Q = the coin modulus, seeds from Q alone.
    const Q = coin[0], P = BigInt('0x' + args[3]);
    const seed = labelSeed(Q, '', 128, ''), pSeed = rehash(seed), qSeed = rehash(pSeed);
    const serial = [1, 2].map((i) => findGenerator(seed, pSeed, qSeed, P, Q, i));
    console.log([...coin, ...internal, ...qrn, ...serial].map(hex).join(' '));
  }
}
