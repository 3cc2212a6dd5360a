"""quorvella-cli of the build folder as the scenarios call it, and the
helpers that read its JSON replies with their members in order."""

import decimal
import json
import os
import subprocess

from framework import check


class Cli:
    """quorvella-cli of the build folder, pointed at one node."""

    def __init__(self, scenario, node):
        self.program = os.path.join(scenario.build_dir, "quorvella-cli")
        self.node = node

    def call(self, *words):
        """(exit code, stdout, stderr) of one command."""
        args = [self.program, "-datadir=" + self.node.datadir, "-testnet", "-rpcport=%d" % self.node.rpc_port,
                "-rpcuser=" + self.node.rpc_user, "-rpcpassword=" + self.node.rpc_password]
        result = subprocess.run(args + [str(w) for w in words], capture_output=True, text=True, timeout=120)
        return result.returncode, result.stdout.rstrip("\n"), result.stderr.rstrip("\n")

    def text(self, *words):
        code, out, err = self.call(*words)
        check(code == 0, "%s failed with %d: %s" % (" ".join(map(str, words)), code, err))
        return out

    def pairs(self, *words):
        """The reply as JSON with every object a list of (key, value) pairs,
        so that order and repeated keys show."""
        return json.loads(self.text(*words), parse_float=decimal.Decimal, object_pairs_hook=list)

    def error(self, *words):
        """(exit code, error object) of a command that must fail."""
        code, out, err = self.call(*words)
        check(code != 0, "%s succeeded: %s" % (" ".join(map(str, words)), out))
        check(err.startswith("error: "), "an error reply: " + err)
        return code, json.loads(err[len("error: "):])


def keys(pairs):
    return [k for k, _ in pairs]


def value(pairs, key):
    found = [v for k, v in pairs if k == key]
    check(found, "no %r in %r" % (key, keys(pairs)))
    return found[0]
