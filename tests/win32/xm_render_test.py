"""zarvik-xm render of every corpus module, by the Windows build under Wine and by the build
machine's own build: the WAV files must be the same bytes.

usage: xm_render_test.py wine-run zarvik-xm.exe host-zarvik-xm CORPUS_DIR"""

import filecmp
import os
import subprocess
import sys
import tempfile

SECONDS = "20"


def main():
    wine_run, windows_xm, host_xm, corpus = sys.argv[1:5]
    modules = sorted(f for f in os.listdir(os.path.join(corpus, "xm")) if f.endswith(".xm"))
    if not modules:
        print("FAILED: no modules in " + corpus)
        return 1
    failures = 0
    with tempfile.TemporaryDirectory(prefix="zarvik-xm-render-") as folder:
        for name in modules:
            module = os.path.join(corpus, "xm", name)
            windows_wav = os.path.join(folder, "windows.wav")
            host_wav = os.path.join(folder, "host.wav")
            windows = subprocess.run([wine_run, windows_xm, "render", "--seconds", SECONDS, module, windows_wav],
                                     stdin=subprocess.DEVNULL, capture_output=True, text=True)
            host = subprocess.run([host_xm, "render", "--seconds", SECONDS, module, host_wav],
                                  stdin=subprocess.DEVNULL, capture_output=True, text=True)
            same = (windows.returncode == 0 and host.returncode == 0 and os.path.getsize(host_wav) > 44
                    and filecmp.cmp(windows_wav, host_wav, shallow=False))
            # The last line printed gives the song seconds rendered, the same on both.
            said = (windows.stdout.strip().splitlines() or [""])[-1], (host.stdout.strip().splitlines() or [""])[-1]
            print("%-50s %s  %s | %s" % (name, "same" if same else "DIFFERENT", said[0], said[1]))
            if not same or said[0] != said[1]:
                failures += 1
    if failures:
        print("FAILED: %d of %d renders differ" % (failures, len(modules)))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
