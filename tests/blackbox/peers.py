"""Hand-made peers for the black-box tests: a TLS server that sends scripted raw bytes (or
nothing at all), and a League client made of such a server, a lockfile and a process named
LeagueClientUx.exe."""

import os
import shutil
import socket
import ssl
import subprocess
import sys
import tempfile
import threading

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools",
                                "fake_league"))
import fake_league  # noqa: E402


def http_reply(body, status="200 OK", content_type="application/json; charset=utf-8",
               length=None):
    """A whole HTTP/1.1 reply; `length` may claim more bytes than the body holds."""
    head = (f"HTTP/1.1 {status}\r\nContent-Type: {content_type}\r\n"
            f"Content-Length: {len(body) if length is None else length}\r\n"
            "Connection: close\r\n\r\n")
    return head.encode() + body


class RawTlsServer:
    """Answers every request with `self.reply` (bytes) and closes; with `self.reply` None it
    reads the request and then never answers, holding the connection until stopped. A callable
    `self.reply` is given the request's head (bytes) and says which of the two for it."""

    def __init__(self, port=0, reply=b""):
        self.folder = tempfile.mkdtemp(prefix="bw-peer-")
        cert, key = fake_league.make_certificate(self.folder)
        self.context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        self.context.load_cert_chain(cert, key)
        self.reply = reply
        self.requests = 0
        self._lock = threading.Lock()
        self._held = []
        self._stopped = threading.Event()
        self.sock = socket.socket()
        self.sock.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        self.sock.bind(("127.0.0.1", port))
        self.sock.listen(64)
        self.port = self.sock.getsockname()[1]
        threading.Thread(target=self._accept, daemon=True).start()

    def _accept(self):
        while not self._stopped.is_set():
            try:
                conn, _ = self.sock.accept()
            except OSError:
                return
            threading.Thread(target=self._serve, args=(conn,), daemon=True).start()

    def _serve(self, conn):
        try:
            tls = self.context.wrap_socket(conn, server_side=True)
            data = b""
            while b"\r\n\r\n" not in data:
                chunk = tls.recv(65536)
                if not chunk:
                    return
                data += chunk
            with self._lock:
                self.requests += 1
                reply = self.reply(data) if callable(self.reply) else self.reply
                if reply is None:
                    self._held.append(tls)
                    return
            tls.sendall(reply)
            tls.close()
        except (OSError, ssl.SSLError):
            conn.close()

    def stop(self):
        self._stopped.set()
        self.sock.close()
        with self._lock:
            held, self._held = self._held, []
        for tls in held:
            try:
                tls.close()
            except OSError:
                pass
        shutil.rmtree(self.folder, ignore_errors=True)


class HandMadeClient:
    """A League client whose local API is a RawTlsServer: the lockfile names its port."""

    def __init__(self, reply=b""):
        self.server = RawTlsServer(reply=reply)
        self.folder = tempfile.mkdtemp(prefix="bw-client-")
        exe = os.path.join(self.folder, "LeagueClientUx.exe")
        shutil.copy("/bin/sleep", exe)
        self.process = subprocess.Popen([exe, "infinity"])
        with open(os.path.join(self.folder, "lockfile"), "w", encoding="utf-8") as f:
            f.write(f"LeagueClient:{self.process.pid}:{self.server.port}:secret:https")

    def stop(self):
        self.process.kill()
        self.process.wait()
        self.server.stop()
        shutil.rmtree(self.folder, ignore_errors=True)
