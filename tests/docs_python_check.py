"""Runs the examples of docs/python.md and compares what they print with what the
page shows, so that the page cannot drift from the package unnoticed.

    docs_python_check.py DOCS_PYTHON_MD LANDCOVER_ASC

Every ```pycon block is a doctest; the blocks run in order in one namespace, in a
temporary folder that holds a copy of the grid the page reads. Exits 1 when an
example fails, naming it."""
import doctest
import os
import re
import shutil
import sys
import tempfile

BLOCK = re.compile(r"^```pycon\n(.*?)^```$", re.MULTILINE | re.DOTALL)


def main(page, grid):
    with open(page, encoding="utf-8") as f:
        text = f.read()
    blocks = BLOCK.findall(text)
    if not blocks:
        sys.exit(f"{page}: no pycon examples")
    parser = doctest.DocTestParser()
    runner = doctest.DocTestRunner(optionflags=doctest.NORMALIZE_WHITESPACE)
    namespace = {}
    with tempfile.TemporaryDirectory() as folder:
        shutil.copy(grid, os.path.join(folder, os.path.basename(grid)))
        os.chdir(folder)
        for number, block in enumerate(blocks, 1):
            test = parser.get_doctest(block, namespace, f"{os.path.basename(page)} example {number}", page, 0)
            runner.run(test, clear_globs=False)
            namespace = test.globs  # a doctest runs on a copy of the namespace it is given
    failed, attempted = runner.summarize(verbose=False)
    if failed:
        sys.exit(1)
    print(f"{attempted} statements of {len(blocks)} examples of {page} give what the page shows")


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    main(*sys.argv[1:])
