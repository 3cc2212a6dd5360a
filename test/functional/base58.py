"""Base58 with a checksum, as addresses and private key texts are written,
and the double SHA-256 it and the block and transaction ids use."""

import hashlib

from framework import check

ALPHABET = "123456789ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz"


def sha256d(data):
    return hashlib.sha256(hashlib.sha256(data).digest()).digest()


def base58check(version, payload):
    """The text of the version byte and payload, with their checksum."""
    data = bytes([version]) + payload
    data += sha256d(data)[:4]
    number = int.from_bytes(data, "big")
    text = ""
    while number:
        number, digit = divmod(number, 58)
        text = ALPHABET[digit] + text
    return "1" * (len(data) - len(data.lstrip(b"\0"))) + text


def decode_base58check(text):
    """(version byte, payload) of a text with a good checksum."""
    number = 0
    for char in text:
        number = number * 58 + ALPHABET.index(char)
    body = number.to_bytes((number.bit_length() + 7) // 8, "big")
    data = b"\0" * (len(text) - len(text.lstrip("1"))) + body
    check(len(data) > 4 and sha256d(data[:-4])[:4] == data[-4:], "the checksum of " + text)
    return data[0], data[1:-4]
