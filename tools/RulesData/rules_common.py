"""Shared helpers of the rules data generator: INI writing in the engine's format."""

import os


def write_ini(path, sections):
    """sections: list of (name, [(key, value), ...]); written UTF-8 with CR LF line ends."""
    os.makedirs(os.path.dirname(path), exist_ok=True)
    lines = []
    for name, keys in sections:
        lines.append("[%s]" % name)
        for key, value in keys:
            lines.append("%s=%s" % (key, value))
        lines.append("")
    with open(path, "w", encoding="utf-8", newline="") as f:
        f.write("\r\n".join(lines))


def yes(flag):
    return "Yes" if flag else "No"


def stat_list(base, growth):
    """A statistic: its base value and its growth per level as a decimal."""
    if growth == 0:
        return str(base)
    text = ("%.1f" % growth).rstrip("0").rstrip(".")
    return "%d,%s" % (base, text)
