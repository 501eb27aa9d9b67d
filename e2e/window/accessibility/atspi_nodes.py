"""What the readers of the window's AT-SPI tree share: the Atspi bindings (Debian's python3,
python3-gi and gir1.2-atspi-2.0), a node's role by one name on every release, and whether a
node says that it shows."""
import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402,F401

# A page has far fewer levels; the limit only keeps a runaway tree from hanging a test.
MAX_DEPTH = 60


def showing(node):
    try:
        return node.get_state_set().contains(Atspi.StateType.SHOWING)
    except Exception:
        return False


# The same role under the names that releases of libatspi give it (Debian 13's says "button"
# for what Debian 12's calls "push button"): the tests read one name.
SAME_ROLE = {"button": "push button"}


def role_name(node):
    name = node.get_role_name()
    return SAME_ROLE.get(name, name)
