"""The stake data of block index entries computed here, in Python, from what
getblock reports: the entropy bit, the stake modifier and its checksum. The
scenarios hold every node's values against this second computation.

A block is the reply of getblock (or getblockbynumber): "hash", "height",
"time", "flags", "proofhash", "entropybit", "modifier", "modifierchecksum"
and "previousblockhash"."""

import hashlib
import struct

from framework import TestFailure, check_equal

MODIFIER_INTERVAL = 300
ROUNDS = 64

PROOF_OF_STAKE = 1
STAKE_ENTROPY = 2
STAKE_MODIFIER = 4

# The blocks below a checked one that its modifier may read: the selection
# interval at 120 s per block, and the walk back to the last new modifier.
WINDOW = 120
# What getblock reports of a block's stake; every node must report the same.
STAKE_KEYS = ("hash", "height", "flags", "proofhash", "entropybit", "modifier", "modifierchecksum", "chaintrust")


def double_sha256(data):
    return hashlib.sha256(hashlib.sha256(data).digest()).digest()


def hash_bytes(text):
    """A 256-bit hash as it is serialized: least significant byte first."""
    return bytes.fromhex(text)[::-1]


def selection_section(n):
    return MODIFIER_INTERVAL * 63 // (63 + (63 - n) * 2)


SELECTION_INTERVAL = sum(selection_section(n) for n in range(ROUNDS))


def entry_flags(block):
    """The entry's flags as getblock spells them: the kind, " stake-modifier"
    and the entropy bit."""
    kind, _, generated = block["flags"].partition(" ")
    flags = PROOF_OF_STAKE if kind == "proof-of-stake" else 0
    if generated == "stake-modifier":
        flags |= STAKE_MODIFIER
    return flags | (STAKE_ENTROPY if block["entropybit"] else 0)


def modifier_checksum(block, parent):
    """The 32-bit checksum that chains the entry's modifier data to its parent's."""
    data = struct.pack("<I", int(parent["modifierchecksum"], 16)) if parent is not None else b""
    data += struct.pack("<I", entry_flags(block)) + hash_bytes(block["proofhash"])
    data += struct.pack("<Q", int(block["modifier"], 16))
    return int.from_bytes(double_sha256(data)[28:], "little")


class Chain:
    """Blocks by hash, each reached from its child through "previousblockhash"."""

    def __init__(self, blocks):
        self.blocks = {block["hash"]: block for block in blocks}

    def parent(self, block):
        previous = block.get("previousblockhash")
        if previous is None:
            return None
        if previous not in self.blocks:
            raise TestFailure("the blocks fetched do not reach back past height %d" % block["height"])
        return self.blocks[previous]

    def next_modifier(self, parent):
        """(modifier, generated) of a new entry on parent."""
        last = parent
        while last.get("previousblockhash") is not None and not entry_flags(last) & STAKE_MODIFIER:
            last = self.parent(last)
        modifier = int(last["modifier"], 16)
        if last["time"] // MODIFIER_INTERVAL >= parent["time"] // MODIFIER_INTERVAL:
            return modifier, False
        start = parent["time"] // MODIFIER_INTERVAL * MODIFIER_INTERVAL - SELECTION_INTERVAL
        candidates = []
        block = parent
        while block is not None and block["time"] >= start:
            candidates.append(block)
            block = self.parent(block)
        candidates.sort(key=lambda b: (b["time"], int(b["hash"], 16)))
        stop, new_modifier, selected = start, 0, set()
        for round_number in range(min(ROUNDS, len(candidates))):
            stop += selection_section(round_number)
            best, chosen = None, None
            for candidate in candidates:
                if chosen is not None and candidate["time"] > stop:
                    break
                if candidate["hash"] in selected:
                    continue
                selection = int.from_bytes(double_sha256(hash_bytes(candidate["proofhash"]) +
                                                         struct.pack("<Q", modifier)), "little")
                if entry_flags(candidate) & PROOF_OF_STAKE:
                    selection >>= 32
                if chosen is None or selection < best:
                    best, chosen = selection, candidate
            new_modifier |= chosen["entropybit"] << round_number
            selected.add(chosen["hash"])
        return new_modifier, True

    def check_stake_data(self, block):
        """Fails unless the block's entropy bit, modifier and checksum are the
        ones its ancestors give."""
        name = "block %d (%s)" % (block["height"], block["hash"])
        check_equal(block["entropybit"], int(block["hash"], 16) & 1, "the entropy bit of " + name)
        parent = self.parent(block)
        if parent is not None:
            modifier, generated = self.next_modifier(parent)
            check_equal((block["modifier"], bool(entry_flags(block) & STAKE_MODIFIER)),
                        ("%016x" % modifier, generated), "the stake modifier of " + name)
        check_equal(block["modifierchecksum"], "%08x" % modifier_checksum(block, parent),
                    "the modifier checksum of " + name)


def check_stake_branch(nodes, tip, first_height):
    """Every node reports the same stake data for the blocks from
    first_height to the block tip (on any branch), and it is what their
    ancestors give; returns those blocks, oldest first."""
    blocks = [nodes[0].rpc("getblock", tip)]
    while blocks[-1]["height"] > max(first_height - WINDOW, 0):
        blocks.append(nodes[0].rpc("getblock", blocks[-1]["previousblockhash"]))
    blocks.reverse()
    chain = Chain(blocks)
    checked = [block for block in blocks if block["height"] >= first_height]
    for block in checked:
        chain.check_stake_data(block)
        for node in nodes[1:]:
            other = node.rpc("getblock", block["hash"])
            check_equal([other[key] for key in STAKE_KEYS], [block[key] for key in STAKE_KEYS],
                        "block %d at %s" % (block["height"], node.name))
    return checked
