// Cross-checks of the key, signature and key-derivation code against
// @noble/curves and @noble/hashes. Reads one request per line from standard
// input and writes one answer line for each; all values are hex.
//
//   hmac KEY DATA                 -> HMAC-SHA256
//   pbkdf2 PASS SALT ITER LEN     -> PBKDF2-HMAC-SHA256, LEN bytes
//   scrypt PASS SALT              -> scrypt N=1024 r=1 p=1, 32 bytes
//   derive PASS SALT ROUNDS METHOD -> key (32) and IV (16) of a wallet
//                                    passphrase: SHA-512 rounds over the
//                                    passphrase (0) or over its chained scrypt (1)
//   pubkey SECRET COMPRESSED      -> public key (COMPRESSED 0 or 1)
//   keyid PUBKEY                  -> RIPEMD-160 of SHA-256
//   verify PUBKEY HASH DER        -> 1 or 0 (prehash off, low s required)
//   verifyhigh PUBKEY HASH DER    -> 1 or 0 (prehash off, high s allowed)
//   recover HASH SIG65            -> public key from a compact signature
//   sign SECRET HASH              -> low-s DER signature made here
import { createRequire } from 'node:module';
import { readFileSync } from 'node:fs';

const require = createRequire(process.env.QUORVELLA_XCHECK + '/package.json');
const { secp256k1 } = require('@noble/curves/secp256k1');
const { sha256, sha512 } = require('@noble/hashes/sha2');
const { hmac } = require('@noble/hashes/hmac');
const { pbkdf2 } = require('@noble/hashes/pbkdf2');
const { scrypt } = require('@noble/hashes/scrypt');
const { ripemd160 } = require('@noble/hashes/legacy');
const { bytesToHex, hexToBytes, concatBytes } = require('@noble/hashes/utils');

function bytesToKey(data, salt, rounds) {
  let d = sha512(concatBytes(data, salt));
  for (let i = 1; i < rounds; i++) d = sha512(d);
  return d.subarray(0, 48);
}

function scryptRounds(pass, salt, rounds) {
  let s = salt;
  for (let i = 0; i < Math.max(rounds, 1); i++) s = scrypt(pass, s, { N: 1024, r: 1, p: 1, dkLen: 32 });
  return s;
}

function verify(pub, hash, der, lowS) {
  try {
    return secp256k1.verify(der, hexToBytes(hash), pub, { prehash: false, lowS, format: 'der' }) ? '1' : '0';
  } catch {
    return '0';
  }
}

const handlers = {
  hmac: (key, data) => bytesToHex(hmac(sha256, hexToBytes(key), hexToBytes(data))),
  pbkdf2: (pass, salt, iter, len) =>
    bytesToHex(pbkdf2(sha256, hexToBytes(pass), hexToBytes(salt), { c: Number(iter), dkLen: Number(len) })),
  scrypt: (pass, salt) =>
    bytesToHex(scrypt(hexToBytes(pass), hexToBytes(salt), { N: 1024, r: 1, p: 1, dkLen: 32 })),
  derive: (pass, salt, rounds, method) => {
    const p = hexToBytes(pass), s = hexToBytes(salt), n = Number(rounds);
    const data = method === '1' ? scryptRounds(p, s, n) : p;
    return bytesToHex(bytesToKey(data, s, n));
  },
  pubkey: (secret, compressed) => bytesToHex(secp256k1.getPublicKey(hexToBytes(secret), compressed === '1')),
  keyid: (pub) => bytesToHex(ripemd160(sha256(hexToBytes(pub)))),
  verify: (pub, hash, der) => verify(pub, hash, der, true),
  verifyhigh: (pub, hash, der) => verify(pub, hash, der, false),
  recover: (hash, sig65) => {
    const sig = hexToBytes(sig65);
    const header = sig[0] - 27;
    const compressed = header >= 4;
    const point = secp256k1.Signature.fromCompact(sig.subarray(1))
      .addRecoveryBit(header & 3)
      .recoverPublicKey(hexToBytes(hash));
    return point.toHex(compressed);
  },
  sign: (secret, hash) =>
    secp256k1.sign(hexToBytes(hash), hexToBytes(secret), { prehash: false, lowS: true }).toDERHex(),
};

const out = [];
for (const line of readFileSync(0, 'utf8').split('\n')) {
  if (!line.trim()) continue;
  const [cmd, ...args] = line.trim().split(/\s+/);
  // An empty hex value travels as "-".
  const values = args.map((a) => (a === '-' ? '' : a));
  out.push(handlers[cmd](...values));
}
process.stdout.write(out.map((s) => s + '\n').join(''));
