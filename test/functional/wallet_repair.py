#!/usr/bin/env python3
"""checkwallet and repairwallet on a healthy wallet with pending payments:
the coins that payments still in the pool spend are spent, though no block
names their spender yet. Both commands pass the wallet, the balance stays
where the payments put it, and so it does after a restart."""

from framework import Scenario, check_equal


def run(scenario):
    node = scenario.add_fixture_node(["-staking=0"])
    own = node.rpc("getnewaddress")
    before = node.rpc("getbalance")
    pending = [node.rpc("sendtoaddress", own, amount) for amount in (5, 7, 11)]
    check_equal(len(node.rpc("getrawmempool")), 3, "the payments pooled")
    paid = node.rpc("getbalance")
    fees = sum(node.rpc("gettransaction", txid)["fee"] for txid in pending)
    check_equal(paid, before + fees, "the payments to the node itself cost their fees")

    for step in range(2):
        check_equal(node.rpc("checkwallet"), {"wallet check passed": True}, "checkwallet, run %d" % step)
        check_equal(node.rpc("repairwallet"), {"wallet check passed": True}, "repairwallet, run %d" % step)
        check_equal(node.rpc("getbalance"), paid, "the balance after the repair, run %d" % step)
        check_equal(node.stop(), 0, "stop, run %d" % step)
        node.start(["-staking=0"])
        check_equal(node.rpc("getbalance"), paid, "the balance after the restart, run %d" % step)


if __name__ == "__main__":
    Scenario.main(run)
