#!/usr/bin/python3
"""Writes Ostrel's user guide: the Markdown chapters of a folder, in name order, as one
HTML page with a table of contents, plus the pictures the chapters show.

    make_guide.py [--version V] <chapters folder> <output folder>

Needs python3-markdown (Debian). The page links only to files beside it, so it opens the
same from the build tree and from an installed copy, without a network.
"""
import argparse
import html
import pathlib
import shutil
import sys

import markdown

PAGE = """<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>Ostrel User Guide</title>
<style>
{css}
</style>
</head>
<body>
<header>
<h1>Ostrel User Guide</h1>
<p class="version">For Ostrel {version}</p>
</header>
<nav id="contents" aria-label="Contents">
<h2>Contents</h2>
{toc}
</nav>
<main>
{body}
</main>
</body>
</html>
"""


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--version", default="")
    parser.add_argument("source")
    parser.add_argument("output")
    args = parser.parse_args()

    source = pathlib.Path(args.source)
    output = pathlib.Path(args.output)
    chapters = sorted(source.glob("*.md"))
    if not chapters:
        sys.exit(f"make_guide: no chapters in {source}")
    text = "\n\n".join(chapter.read_text(encoding="utf-8") for chapter in chapters)

    converter = markdown.Markdown(
        extensions=["tables", "toc", "attr_list", "fenced_code", "def_list"],
        extension_configs={"toc": {"toc_depth": "2-3", "permalink": False}},
        output_format="html5",
    )
    body = converter.convert(text)
    page = PAGE.format(
        css=(source / "guide.css").read_text(encoding="utf-8"),
        version=html.escape(args.version),
        toc=converter.toc,
        body=body,
    )

    output.mkdir(parents=True, exist_ok=True)
    images = output / "images"
    if images.exists():
        shutil.rmtree(images)
    if (source / "images").is_dir():
        shutil.copytree(source / "images", images)
    (output / "index.html").write_text(page, encoding="utf-8")


if __name__ == "__main__":
    main()
