#!/usr/bin/env python3
"""Runs scripts/checkLayers.py on small made-up trees."""

import contextlib
import io
import os
import sys
import tempfile
import unittest

# The checkout stays clean of compiled copies of the script.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import checkLayers  # noqa: E402


class CheckLayersTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.root = self.folder.name
        # A tree whose includes all point down or sideways: the check passes.
        self.Write("util/string.h", '#include "platform/system/lock.h"\n')
        self.Write("platform/system/lock.h", "")
        self.Write("platform/net/netPacket.h", '#include "platform/net/netPlayer.h"\n')
        self.Write("platform/net/netPlayer.h", '#include "platform/net/netPacket.h"\n')
        self.Write("world/world.cpp", '#include "util/string.h"\n#include "creatures/creature.h"\n')
        self.Write("creatures/creature.h", '#include "world/world.h"\n')
        self.Write("world/world.h", "")
        self.Write("client/renderer.h", '#include "world/world.h"\n')
        self.Write("interface/gameHud.h", '#include "client/renderer.h"\n')
        self.Write("frontend/startScreen.h", '#include "interface/gameHud.h"\n#include "client/renderer.h"\n')
        self.Write("app/main.cpp", '#include "client/renderer.h"\n#include "frontend/startScreen.h"\n')
        self.Write("tests/support/testPaths.h", "")
        self.Write("tests/world/worldTest.cpp",
                   '#include "client/renderer.h"\n#include "support/testPaths.h"\n#include <SDL.h>\n')

    def tearDown(self):
        self.folder.cleanup()

    def Write(self, path, text):
        path = os.path.join(self.root, path)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w") as file:
            file.write(text)

    def Check(self):
        output = io.StringIO()
        with contextlib.redirect_stdout(output), contextlib.redirect_stderr(output):
            result = checkLayers.main(["--root", self.root])
        return result, output.getvalue()

    def testDownwardAndSidewaysIncludesPass(self):
        self.assertEqual(self.Check(), (0, "checkLayers: no include points up the order (0 known ones allowed)\n"))

    def testEachUpwardIncludeIsNamedWithItsLine(self):
        self.Write("util/string.cpp", '#include "util/string.h"\n\n#include "world/world.h"\n')
        self.Write("app/settings.cpp", '#include "client/renderer.h"\n')
        # Resolved from the including file's folder, it is still a client header.
        self.Write("client/camera.h", "")
        self.Write("world/cameraShake.cpp", '#include "../client/camera.h"\n')
        result, output = self.Check()
        self.assertEqual(result, 1)
        self.assertIn("util/string.cpp:3: includes world/world.h of layer 6 (game) from layer 2 (utilities)", output)
        self.assertIn("app/settings.cpp:1: includes client/renderer.h of layer 8 (client)", output)
        self.assertIn("world/cameraShake.cpp:1: includes client/camera.h of layer 8", output)
        self.assertNotIn("util/string.cpp:1", output)

    def testTheClientStandsBelowTheInterfaceAndTheFrontEnd(self):
        self.Write("client/client.cpp", '#include "interface/gameHud.h"\n#include "frontend/startScreen.h"\n')
        self.Write("interface/guiChat.cpp", '#include "frontend/startScreen.h"\n')
        result, output = self.Check()
        self.assertEqual(result, 1)
        self.assertIn("client/client.cpp:1: includes interface/gameHud.h of layer 9 (in-game interface) "
                      "from layer 8 (client)", output)
        self.assertIn("client/client.cpp:2: includes frontend/startScreen.h of layer 10 (front end)", output)
        self.assertIn("interface/guiChat.cpp:1: includes frontend/startScreen.h of layer 10 (front end) "
                      "from layer 9 (in-game interface)", output)

    def testAllowanceLetsListedIncludesPassAndFailsOnStaleOrMalformedLines(self):
        self.Write("util/string.cpp", '#include "world/world.h"\n')
        self.Write("scripts/layerAllowance.txt", "# known\nutil/string.cpp -> world/world.h\n")
        self.assertEqual(self.Check()[0], 0)

        # An include that points down is not one to allow.
        self.Write("scripts/layerAllowance.txt", "util/string.cpp -> world/world.h\nworld/world.cpp -> util/string.h\n")
        result, output = self.Check()
        self.assertEqual(result, 1)
        self.assertIn("scripts/layerAllowance.txt:2: 'world/world.cpp -> util/string.h' is no longer", output)

        self.Write("util/string.cpp", "")
        self.Write("scripts/layerAllowance.txt", "util/string.cpp -> world/world.h\n")
        result, output = self.Check()
        self.assertEqual(result, 1)
        self.assertIn("layerAllowance.txt:1: 'util/string.cpp -> world/world.h' is no longer", output)

        self.Write("scripts/layerAllowance.txt", "util/string.cpp world/world.h\n")
        result, output = self.Check()
        self.assertEqual(result, 1)
        self.assertIn("layerAllowance.txt:1: expected 'file -> header'", output)

    def testLayerTable(self):
        cases = [
            ("platform/storage/storage.cpp", 0), ("util/math/matrix.h", 1), ("platform/net/netPacket.h", 2),
            ("platform/crash/crashHandler.h", 2), ("masterserver/a.h", 3), ("app/settings.cpp", 4),
            ("app/main.cpp", 10), ("skills/skillFactories.cpp", 5), ("server/server.h", 6),
            ("client/renderer.h", 7), ("interface/skillIcons.h", 8), ("frontend/startScreen.h", 9),
            ("tools/makeLevel.cpp", 10), ("fuzz/netPacket.cpp", 10), ("game/system/x.h", None),
            ("applications/x.h", None),
            ("net/netPacket.h", None),
        ]
        for path, layer in cases:
            found = checkLayers.LayerOf(path)
            self.assertEqual(found[0] if found else None, layer, path)


if __name__ == "__main__":
    unittest.main()
