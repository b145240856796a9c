"""Distinct images for the simulated CDN: a square in a colour of its own for every champion,
item, rune and summoner spell, with initials of its name (and an item's id), drawn by ImageMagick.

The known images are drawn at start, many to one `convert` run, in a background thread; an image
asked for before its turn, or one the game data does not list, is drawn when it is asked for.
"""

import colorsys
import hashlib
import json
import os
import re
import shutil
import subprocess
import tempfile
import threading

SIZE = 64
FONT = "DejaVu-Sans-Bold"
BATCH = 120


def initials(name):
    """Two letters that tell a name apart: the first letters of its first two words, else its
    first two letters ("Lee Sin" gives LS, "Ahri" gives AH, "LeeSin" gives LS)."""
    spaced = re.sub(r"([a-z])([A-Z])", r"\1 \2", name)
    words = [w for w in re.split(r"[^A-Za-z0-9]+", spaced) if w]
    if not words:
        return "?"
    if len(words) >= 2:
        return (words[0][0] + words[1][0]).upper()
    return words[0][:2].upper()


def colour(key):
    """A colour of the key's own, bright enough for white letters to read on it."""
    digest = hashlib.sha256(key.encode()).digest()
    hue = digest[0] / 255.0
    lightness = 0.34 + digest[1] / 255.0 * 0.14
    saturation = 0.45 + digest[2] / 255.0 * 0.4
    r, g, b = colorsys.hls_to_rgb(hue, lightness, saturation)
    return "#%02x%02x%02x" % (int(r * 255), int(g * 255), int(b * 255))


def _safe(text):
    """Only letters, digits and blanks reach ImageMagick, which reads "@file" and "%" itself."""
    return re.sub(r"[^A-Za-z0-9 ]", "", text)[:12]


class Image:
    def __init__(self, key, label, note="", size=(SIZE, SIZE)):
        self.key, self.label, self.note, self.size = key, _safe(label) or "?", _safe(note), size

    def draw_args(self, out):
        w, h = self.size
        scale = min(w, h) / SIZE
        args = ["(", "-size", f"{w}x{h}", f"xc:{colour(self.key)}", "-gravity", "center",
                "-fill", "white", "-stroke", "#00000088", "-strokewidth", "1", "-font", FONT,
                "-pointsize", str(int(24 * scale)),
                "-annotate", f"+0{-int(5 * scale):+d}" if self.note else "+0+0", self.label]
        if self.note:
            args += ["-stroke", "none", "-pointsize", str(int(11 * scale)),
                     "-annotate", f"+0+{int(21 * scale)}", self.note]
        return args + ["-write", f"png:{out}", "+delete", ")"]


def known_images(data_folder):
    """The images of the game data: url path (after /cdn/) -> Image. Missing files give none."""
    def read(name):
        path = os.path.join(data_folder, name)
        if not os.path.isfile(path):
            return None
        with open(path, encoding="utf-8") as f:
            return json.load(f)

    version = os.path.basename(data_folder.rstrip("/"))
    images = {}
    champions = read("champion.json")
    for record in (champions or {}).get("data", {}).values():
        images[f"{version}/img/champion/{record['image']['full']}"] = Image(
            "champion:" + record["id"], initials(record["name"]))
    items = read("item.json")
    for item_id, record in (items or {}).get("data", {}).items():
        images[f"{version}/img/item/{item_id}.png"] = Image(
            "item:" + item_id, initials(record.get("name", item_id)), item_id)
    spells = read("summoner.json")
    for record in (spells or {}).get("data", {}).values():
        images[f"{version}/img/spell/{record['image']['full']}"] = Image(
            "spell:" + record["id"], initials(record.get("name", record["id"])))
    for style in read("runesReforged.json") or []:
        images[f"img/{style['icon']}"] = Image("rune:" + str(style["id"]), initials(style["name"]))
        for slot in style.get("slots", []):
            for rune in slot.get("runes", []):
                images[f"img/{rune['icon']}"] = Image("rune:" + str(rune["id"]), initials(rune["name"]))
    return images


def image_for_path(path):
    """An image for a path the game data does not list, named by its file name: a profile icon
    shows its number, a splash is wide."""
    stem = os.path.splitext(os.path.basename(path))[0]
    if "/profileicon/" in path:
        return Image("profileicon:" + stem, stem[:4], "icon")
    if "/splash/" in path:
        name = stem.rsplit("_", 1)[0]
        return Image("champion:" + name, initials(name), "", size=(640, 360))
    return Image("other:" + path, initials(stem))


def cache_folder(data_folder):
    """Where drawn images are kept between runs: one folder per game data and drawing code."""
    digest = hashlib.sha256()
    with open(__file__, "rb") as f:
        digest.update(f.read())
    for name in ("champion.json", "item.json", "summoner.json", "runesReforged.json"):
        path = os.path.join(data_folder or "", name)
        if os.path.isfile(path):
            digest.update(str(os.path.getsize(path)).encode() + name.encode())
    base = os.environ.get("XDG_CACHE_HOME") or os.path.join(os.path.expanduser("~"), ".cache")
    return os.path.join(base, "brindleway-fake-cdn", digest.hexdigest()[:16])


class IconMaker:
    """Draws the images into a folder, kept between runs, and hands out their bytes. Images that
    are asked for are drawn first."""

    def __init__(self, data_folder, folder=None, convert=None):
        self.folder = folder or cache_folder(data_folder)
        self.convert = convert or shutil.which("convert")
        self.known = known_images(data_folder) if data_folder else {}
        self._lock = threading.Condition()
        self._made = {}  # cdn path -> png file
        self._wanted = []  # asked for while not drawn yet, in the order asked
        self._running = None
        self._stopped = False
        try:
            os.makedirs(self.folder, exist_ok=True)
        except OSError:
            self.folder = tempfile.mkdtemp(prefix="fake-cdn-images-")
        for path in self.known:
            if os.path.isfile(self._file(path)):
                self._made[path] = self._file(path)
        self._pending = set(self.known) - set(self._made) if self.convert else set()
        self.thread = threading.Thread(target=self._draw, daemon=True)
        self.thread.start()

    def _file(self, path):
        return os.path.join(self.folder, hashlib.sha1(path.encode()).hexdigest() + ".png")

    def _run(self, jobs):
        """Draws the jobs in one ImageMagick run; each file is written whole or not at all."""
        args = [self.convert]
        for path, image in jobs:
            args += image.draw_args(self._file(path) + ".part")
        with self._lock:
            if self._stopped:
                return
            self._running = subprocess.Popen(args + ["xc:none", "null:"],
                                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        drawn = self._running.wait() == 0  # a run cut short leaves no half-written image
        with self._lock:
            self._running = None
            for path, _image in jobs:
                try:
                    if drawn:
                        os.replace(self._file(path) + ".part", self._file(path))
                        self._made[path] = self._file(path)
                    else:
                        os.remove(self._file(path) + ".part")
                except OSError:
                    pass
                self._pending.discard(path)
            self._lock.notify_all()

    def _next_batch(self):
        with self._lock:
            self._lock.wait_for(lambda: self._pending or self._wanted or self._stopped)
            if self._stopped:
                return None
            batch = [p for p in dict.fromkeys(self._wanted) if p not in self._made][:BATCH]
            self._wanted = [p for p in self._wanted if p not in batch]
            batch += sorted(self._pending - set(batch))[:BATCH - len(batch)]
        return [(p, self.known.get(p) or image_for_path(p)) for p in batch]

    def _draw(self):
        while True:
            batch = self._next_batch()
            if batch is None:
                return
            self._run(batch)
            with self._lock:
                # An image that could not be drawn is not asked for again and again.
                for path, _image in batch:
                    self._pending.discard(path)
                    self._made.setdefault(path, None)
                self._lock.notify_all()

    def wait_until_drawn(self, timeout=120):
        """True once every known image is drawn."""
        with self._lock:
            return self._lock.wait_for(lambda: not self._pending, timeout)

    def png(self, path):
        """The bytes of the image for a CDN path (after "/cdn/"), or None when it cannot be drawn."""
        if not self.convert:
            return None
        with self._lock:
            if path not in self._made:
                self._wanted.append(path)
                self._lock.notify_all()
                self._lock.wait_for(lambda: path in self._made or self._stopped, timeout=60)
            file = self._made.get(path)
        if file is None:
            return None
        try:
            with open(file, "rb") as f:
                return f.read()
        except OSError:
            return None

    def stop(self):
        with self._lock:
            self._stopped = True
            if self._running:
                self._running.kill()
            self._lock.notify_all()
