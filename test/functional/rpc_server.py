#!/usr/bin/env python3
"""The RPC server of a real node, as curl, openssl and quorvella-cli see it
on 127.0.0.1: the credentials gate (401 at once without a header, after a
pause for wrong ones), JSON-RPC errors as HTTP statuses, batches, keep-alive,
TLS with a self-signed certificate, the client's output and exit codes, and
a "stop" that ends the node while an idle kept-alive client stays connected."""

import base64
import json
import os
import socket
import ssl
import subprocess
import time

from framework import Scenario, check, check_equal, wait_until


class Curl:
    """curl against one node: each call gives (HTTP status, parsed body)."""

    def __init__(self, node, tls=False):
        self.node = node
        self.url = "%s://127.0.0.1:%d/" % ("https" if tls else "http", node.rpc_port)
        self.tls = tls

    def post(self, body, credentials=None, extra=()):
        args = ["curl", "-s", "--max-time", "60", "-o", "-", "-w", "\n%{http_code}", "--data-binary", body,
                "-H", "Content-Type: application/json"]
        if self.tls:
            args.append("-k")
        if credentials is not None:
            args += ["--user", credentials]
        result = subprocess.run(args + list(extra) + [self.url], capture_output=True, text=True, timeout=90)
        check_equal(result.returncode, 0, "curl's exit code (%s)" % result.stderr)
        text, _, status = result.stdout.rpartition("\n")
        try:
            return int(status), json.loads(text)
        except ValueError:
            return int(status), text  # not JSON: the 401 page

    def own(self, body, extra=()):
        return self.post(body, "%s:%s" % (self.node.rpc_user, self.node.rpc_password), extra)


def cli(scenario, node, *words, tls=False):
    """quorvella-cli with the node's settings; (exit code, stdout, stderr)."""
    args = [os.path.join(scenario.build_dir, "quorvella-cli"), "-datadir=" + node.datadir, "-testnet",
            "-rpcport=%d" % node.rpc_port, "-rpcuser=" + node.rpc_user, "-rpcpassword=" + node.rpc_password]
    if tls:
        args.append("-rpcssl")
    result = subprocess.run(args + list(words), capture_output=True, text=True, timeout=90)
    return result.returncode, result.stdout, result.stderr


def check_http_rules(curl):
    # The gate: no header is refused at once; wrong credentials, with a
    # password shorter than 20 characters, only after 250 ms.
    status, _ = curl.post('{"method":"help","id":1}')
    check_equal(status, 401, "no Authorization header")
    started = time.monotonic()
    status, _ = curl.post('{"method":"help","id":1}', "quorvella-test:wrong")
    check_equal(status, 401, "wrong credentials")
    if len(curl.node.rpc_password) < 20:
        check(time.monotonic() - started >= 0.25, "wrong credentials are answered only after 250 ms")

    status, reply = curl.own('{"method":"help","params":[],"id":7}')
    check_equal(status, 200, "help")
    check("help [command]" in reply["result"] and "stop <detach>" in reply["result"], reply["result"])
    check_equal((reply["error"], reply["id"]), (None, 7), "help's error and id")

    status, reply = curl.own('{"method":"nosuch","id":"a"}')
    check_equal(status, 404, "unknown method")
    check_equal(reply, {"result": None, "error": {"code": -32601, "message": "Method not found"}, "id": "a"},
                "unknown method's reply")

    status, reply = curl.own("42")
    check_equal(status, 500, "a body that is no request")
    check_equal(reply["error"]["code"], -32700, "a body that is no request")

    # A batch is 200 whatever its elements say; each element has its own reply.
    status, reply = curl.own('[{"method":"help","params":["stop"],"id":1},{"method":"nosuch","id":2},7]')
    check_equal(status, 200, "batch")
    check_equal(len(reply), 3, "batch replies")
    check(reply[0]["result"].startswith("stop <detach>") and reply[0]["error"] is None, reply[0])
    check_equal((reply[1]["error"]["code"], reply[1]["id"]), (-32601, 2), "the batch's unknown method")
    check_equal(reply[2]["error"]["code"], -32600, "the batch's element that is no object")

    # Keep-alive over HTTP/1.1: curl's second request reuses the connection.
    result = subprocess.run(["curl", "-s", "--max-time", "60", "-k", "--user",
                             "%s:%s" % (curl.node.rpc_user, curl.node.rpc_password),
                             "--data-binary", '{"method":"help","id":1}', "-o", "/dev/null",
                             "-o", "/dev/null",
                             "-w", "%{http_code} %{num_connects}\n", curl.url, curl.url],
                            capture_output=True, text=True, timeout=90)
    check_equal(result.stdout.split("\n")[:2], ["200 1", "200 0"], "two requests on one connection")


def check_client(scenario, node, tls=False):
    code, out, err = cli(scenario, node, "help", "stop", tls=tls)
    check_equal((code, err), (0, ""), "cli help stop")
    check(out.startswith("stop <detach>\n"), "a string result is printed as it is: %r" % out)
    # Any other result as pretty JSON; the words typed by position.
    code, out, err = cli(scenario, node, "validateaddress", "nonsense", tls=tls)
    check_equal((code, out, err), (0, '{\n    "isvalid": false\n}\n', ""), "cli validateaddress")
    code, out, err = cli(scenario, node, "listunspent", "0", "1", tls=tls)
    check_equal((code, out, err), (0, "[]\n", ""), "cli listunspent with two integers")
    code, out, err = cli(scenario, node, "listunspent", "0.5", tls=tls)
    check_equal((code, out), (87, ""), "cli listunspent with a real at an integer position")
    code, out, err = cli(scenario, node, "nosuch", tls=tls)
    check_equal((code, out), (32601 % 256, ""), "cli of an unknown command: the code's magnitude")
    check_equal(err, 'error: {"code":-32601,"message":"Method not found"}\n', "cli error text")
    code, out, err = cli(scenario, node, "help", "a", "b", tls=tls)
    check_equal(code, 1, "a command's usage error is -1")
    check(err.startswith('error: {"code":-1,"message":"help [command]'), err)
    # A failure of the client itself: 87.
    code, _, err = cli(scenario, node, tls=tls)
    check_equal((code, err), (87, "error: too few parameters\n"), "cli without a command")


def make_certificate(directory):
    subprocess.run(["openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes",
                    "-days", "1", "-subj", "/CN=localhost", "-keyout", os.path.join(directory, "server.pem"),
                    "-out", os.path.join(directory, "server.cert")], check=True, capture_output=True, timeout=60)


def check_tls(scenario, node):
    curl = Curl(node, tls=True)
    status, reply = curl.own('{"method":"help","params":["stop"],"id":1}')
    check_equal(status, 200, "help over TLS")
    check(reply["result"].startswith("stop <detach>"), reply)
    check_http_rules(curl)
    check_client(scenario, node, tls=True)

    # openssl's own client: TLS 1.2 and 1.3 are spoken, 1.1 is not.
    request = ('POST / HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Basic %s\r\nContent-Length: %d\r\n'
               'Connection: close\r\n\r\n%s')
    body = '{"method":"help","params":["stop"],"id":1}'
    credentials = base64.b64encode(("%s:%s" % (node.rpc_user, node.rpc_password)).encode()).decode()
    # (TLS 1.1 needs security level 0 for openssl's side to offer it at all.)
    for version, accepted in (("-tls1_3", True), ("-tls1_2", True), ("-tls1_1", False)):
        extra = ["-cipher", "DEFAULT@SECLEVEL=0"] if version == "-tls1_1" else []
        result = subprocess.run(["openssl", "s_client", "-quiet", "-ign_eof", version] + extra +
                                ["-connect", "127.0.0.1:%d" % node.rpc_port],
                                input=(request % (credentials, len(body), body)).encode(), capture_output=True,
                                timeout=60)
        answered = b"HTTP/1.1 200 OK" in result.stdout and b"stop <detach>" in result.stdout
        check_equal(answered, accepted, "openssl s_client %s: %r" % (version, result.stderr[-300:]))
    # TLS 1.2 with Python's own cipher list, which offers only AEAD suites
    # with forward secrecy.
    context = ssl.create_default_context()
    context.check_hostname = False
    context.verify_mode = ssl.CERT_NONE
    context.maximum_version = ssl.TLSVersion.TLSv1_2
    with socket.create_connection(("127.0.0.1", node.rpc_port), timeout=60) as raw:
        with context.wrap_socket(raw) as tls:
            check_equal(tls.version(), "TLSv1.2", "Python's TLS 1.2 client")
            check(tls.cipher()[0].startswith("ECDHE-"), "the suite agreed: %s" % (tls.cipher(),))
            tls.sendall((request % (credentials, len(body), body)).encode())
            answer = b""
            while b"stop <detach>" not in answer:
                chunk = tls.recv(65536)
                check(chunk, "the answer over TLS 1.2: %r" % answer[:200])
                answer += chunk
            check(answer.startswith(b"HTTP/1.1 200 OK"), answer[:200])
    # A plain HTTP client gets no HTTP answer from a TLS server.
    plain = Curl(node)
    result = subprocess.run(["curl", "-s", "--max-time", "30", "--user", "a:b", "--data-binary", "{}", plain.url],
                            capture_output=True, timeout=60)
    check(result.returncode != 0, "a plain request to the TLS server fails")


def check_stop_with_idle_client(node):
    # An idle client on a kept-alive connection does not hold the shutdown up.
    idle = socket.create_connection(("127.0.0.1", node.rpc_port), timeout=60)
    body = '{"method":"help","params":["stop"],"id":1}'
    credentials = base64.b64encode(("%s:%s" % (node.rpc_user, node.rpc_password)).encode()).decode()
    idle.sendall(("POST / HTTP/1.1\r\nAuthorization: Basic %s\r\nContent-Length: %d\r\n\r\n%s"
                  % (credentials, len(body), body)).encode())
    answer = b""
    while b"stop <detach>" not in answer:
        chunk = idle.recv(4096)
        check(chunk, "the idle client's first answer")
        answer += chunk
    check_equal(node.rpc("stop"), "Quorvella server stopping", "stop")
    check_equal(node.wait_for_exit(), 0, "the node's exit with an idle client connected")
    check_equal(idle.recv(4096), b"", "the idle client's connection is closed")
    idle.close()


def check_stop_with_unread_reply(node):
    # A client that leaves a large reply unread (a batch answered with about
    # 16 MB, a small receive buffer) does not hold the stop up: the blocked
    # write is given up.
    stalled = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    stalled.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
    stalled.settimeout(120)
    stalled.connect(("127.0.0.1", node.rpc_port))
    body = json.dumps([{"method": "help", "params": [], "id": i} for i in range(4000)])
    credentials = base64.b64encode(("%s:%s" % (node.rpc_user, node.rpc_password)).encode()).decode()
    stalled.sendall(("POST / HTTP/1.1\r\nAuthorization: Basic %s\r\nContent-Length: %d\r\n\r\n%s"
                     % (credentials, len(body), body)).encode())
    check(stalled.recv(1, socket.MSG_PEEK), "the reply begins")
    time.sleep(1)  # the buffers fill, the node's write blocks
    check_equal(node.rpc("stop"), "Quorvella server stopping", "stop")
    check_equal(node.wait_for_exit(timeout=30), 0, "the node's exit with a reply left unread")
    stalled.close()


def run(scenario):
    node = scenario.add_node()
    node.rpc_password = "nineteen-characters"[:19]
    node.start()
    check_http_rules(Curl(node))
    check_client(scenario, node)
    check_stop_with_idle_client(node)
    node.start()
    check_stop_with_unread_reply(node)

    make_certificate(node.network_dir)
    node.rpc_password = "a-password-of-twenty-or-more-characters"
    node.start(["-rpcssl"], wait=False)
    node.wait_for_log("Done loading\n", timeout=120)
    wait_until(lambda: cli(scenario, node, "help", "stop", tls=True)[0] == 0, 60, "the RPC server over TLS")
    check_tls(scenario, node)
    code, out, _ = cli(scenario, node, "stop", tls=True)
    check_equal((code, out), (0, "Quorvella server stopping\n"), "stop through the client over TLS")
    check_equal(node.wait_for_exit(), 0, "exit after the stop over TLS")


if __name__ == "__main__":
    Scenario.main(run)
