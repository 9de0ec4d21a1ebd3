/*
 * Test support for the game-mode windows: a fixture that opens a device, loads fonts and puts its
 * own objects into the program's globals, and helpers that build world objects, pack messages and
 * search what was drawn. Draw updates and renders one frame, after which a test can look at the
 * queued render items or at the pixels read back. What the windows send passes through
 * gClient.mNet into SentMessages, and TakeSent drains it. The globals are shared with the whole
 * program, so the fixture's constructor saves them and its destructor puts them back or clears
 * them.
 */
#pragma once

#include "interface/modeWindows.h"

#include "app/application.h"
#include "app/language.h"
#include "app/settings.h"
#include "client/client.h"
#include "client/clientFonts.h"
#include "creatures/creature.h"
#include "creatures/team.h"
#include "platform/graphics/device3D.h"
#include "platform/graphics/fontDescription2.h"
#include "platform/graphics/graphicsTestSupport.h"
#include "platform/gui/guiManager2.h"
#include "platform/net/netClientInterface.h"
#include "platform/net/netPacket.h"
#include "platform/storage/storage.h"
#include "server/guiDeathmatchScoreInterface.h"
#include "server/guiDominationWindowInterface.h"
#include "server/guiLobbyWindowInterface.h"
#include "server/guiLoungeWindowInterface.h"
#include "server/guiRelicConquestWindowInterface.h"
#include "server/guiTutorialBoxInterface.h"
#include "support/testPaths.h"
#include "util/string.h"
#include "world/compoundObject.h"
#include "world/globalState.h"
#include "world/world.h"

#include <cstring>
#include <string>
#include <vector>

// A network client that keeps what the client sends.
class SentMessages final : public NetClientInterface
{
public:
    // No socket is involved: the client counts as connected from construction because mConnected
    // starts true, and Connect reports success without changing it.
    bool Connect(const char*, unsigned short, unsigned short) override { return true; }
    bool IsConnected() const override { return mConnected; }
    bool IsConnecting() const override { return false; }
    void Disconnect() override { mConnected = false; }
    void Send(NetPacket& packet, unsigned, unsigned) override
    {
        // The bytes are copied, so a recorded message outlives the packet it came from. The two
        // numbers passed with it are not recorded.
        const unsigned char* bytes = packet.GetMessageBytes();
        mSent.emplace_back(bytes, bytes + packet.GetSize());
    }
    // Nothing arrives by this way; a test makes incoming messages itself with ModeMessage.
    bool Receive(NetPacket&) override { return false; }
    void UpdateConnectionStatistics() override {}

    bool mConnected = true;
    std::vector<std::vector<uint8_t>> mSent;
};

// The texts the interface queued in its last frame, in order.
inline std::vector<const GUIRenderItem*> RenderedTexts(const GUIManager2& manager)
{
    // The pointers go into the manager's own item list, so use them before the next Render, which
    // queues its items anew.
    std::vector<const GUIRenderItem*> texts;
    for (const GUIRenderItem& item : manager.GetRenderItems())
    {
        if (item.mKind == GUIRenderItem::Kind::Text)
            texts.push_back(&item);
    }
    return texts;
}

// Gives the first queued text that equals the whole of the given one, or null when there is none;
// a longer text that contains it does not match.
inline const GUIRenderItem* FindRenderedText(const GUIManager2& manager, const char* text)
{
    for (const GUIRenderItem* item : RenderedTexts(manager))
    {
        if (item->mText == text)
            return item;
    }
    return nullptr;
}

// Lit pixels in a box of a frame of the given width.
inline int LitPixelsIn(const std::vector<uint32_t>& pixels, unsigned width, int left, int top, int right, int bottom)
{
    // Right and bottom are exclusive, and the mask drops the top byte, so opaque black 0xFF000000
    // counts as unlit. With width 640 the box 10, 20, 12, 21 reads the two pixels 12810 and 12811.
    // The box must lie inside the frame, as the index is not checked.
    int n = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            n += (pixels[size_t(y) * width + size_t(x)] & 0x00FFFFFFu) != 0 ? 1 : 0;
    return n;
}

// A creature of a client world, named and on a team.
inline Creature* AddNamedCreature(World& world, uint32_t id, const char* name, const char* team)
{
    Creature* creature = new Creature(&world);
    creature->mWorldId = WorldId(id);
    creature->mName = StringDuplicate(name);
    creature->SetTeam(world.GetTeam(team));
    world.AddObject(creature);
    // The creating reference is given up once the world has the creature. The returned pointer is
    // borrowed from the world and must not be released by the caller.
    creature->Release();
    return creature;
}

// A window of the game's size with its fonts and texts, the interface's
// makers installed, the client state the windows read and a net client
// that keeps what the windows send; everything is put back afterwards.
struct WindowTestScreen
{
    static constexpr unsigned kWidth = 640;
    static constexpr unsigned kHeight = 600;

    WindowTestScreen()
    {
        // The font paths below are relative to this root, so it has to be set before they are
        // loaded.
        GetStorage()->SetRoot(MIRELUNE_TEST_GAME_DIR);
        Language::Unload();
        mOpen = mScreen.Open(true, kWidth, kHeight);
        // Without a device the constructor stops before it saves or replaces a global. The
        // destructor tests mOpen for the same reason: the saved members would still hold their
        // defaults and would overwrite the real state.
        if (!mOpen)
            return;
        Device3D* device = mScreen.mDevice.get();
        mNormal.Load("system/font.xml", device);
        mSmall.Load("system/font_small.xml", device);
        mChat.Load("system/font_chat.xml", device);
        // The whole structure is saved, so restoring it also covers fields that are not replaced
        // here.
        mSavedFonts = gClientFonts;
        gClientFonts.mFont = &mNormal;
        gClientFonts.mSmallFont = &mSmall;
        gClientFonts.mChatFont = &mChat;
        mSavedWidth = gApplication.mClientWidth;
        mSavedHeight = gApplication.mClientHeight;
        gApplication.mClientWidth = kWidth;
        gApplication.mClientHeight = kHeight;
        mSavedDevice = gApplication.mDevice;
        gApplication.mDevice = device;
        gGlobalState.guiManager = &mManager;
        mSavedNet = gClient.mNet;
        gClient.mNet = &mNet;
        // Only saved, not set: a test or a window may change the setting and the destructor undoes
        // it.
        mSavedAutoSpawn = gSettings.mAutoSpawn;
        InstallModeWindowMakers();
    }
    ~WindowTestScreen()
    {
        // The makers and the two game-state pointers are cleared, not returned to earlier values,
        // and this happens even if the screen did not open.
        gCreateGUIDeathmatchScore = nullptr;
        gCreateGUILobbyWindow = nullptr;
        gCreateGUILoungeWindow = nullptr;
        gCreateGUIDominationWindow = nullptr;
        gCreateGUIRelicConquestWindow = nullptr;
        gCreateGUITutorialBox = nullptr;
        gGlobalState.guiManager = nullptr;
        gGlobalState.playerCharacter = nullptr;
        if (mOpen)
        {
            // The globals must let go of mNet, the fonts and the device here, because those
            // members are destroyed right after this body.
            gClient.mNet = mSavedNet;
            gSettings.mAutoSpawn = mSavedAutoSpawn;
            gClientFonts = mSavedFonts;
            gApplication.mClientWidth = mSavedWidth;
            gApplication.mClientHeight = mSavedHeight;
            gApplication.mDevice = mSavedDevice;
        }
        Language::Unload();
        GetStorage()->SetRoot("");
    }

    static Creature* AddCreature(World& world, uint32_t id, const char* name, const char* team)
    {
        return AddNamedCreature(world, id, name, team);
    }

    static CompoundObject* AddObject(World& world, uint32_t id, const char* name, const Vector3& position)
    {
        CompoundObject* object = new CompoundObject(&world);
        object->mWorldId = WorldId(id);
        object->mName = StringDuplicate(name);
        object->mPosition = position;
        world.AddObject(object);
        object->Release();
        return object;
    }

    // Updates and draws a frame and keeps its pixels.
    void Draw(float dt = 0.0f)
    {
        // Needs an open screen, since the device is used unchecked. A failed ASSERT leaves only
        // Draw, not the calling test, and mPixels may then still hold an earlier frame.
        Device3D* device = mScreen.mDevice.get();
        mManager.Update(dt);
        ASSERT_TRUE(device->SceneBegin());
        // Opaque black is what LitPixelsIn counts as unlit, so only what the windows draw is
        // counted.
        device->SceneClear(0xFF000000);
        mManager.Render(device);
        device->SceneEnd();
        unsigned width = 0, height = 0;
        ASSERT_TRUE(device->ReadPixels(mPixels, width, height));
        // LitPixels uses kWidth as the row length, so a frame of another width would be read at
        // the wrong places.
        ASSERT_EQ(width, kWidth);
    }

    std::vector<const GUIRenderItem*> Texts() const { return RenderedTexts(mManager); }
    const GUIRenderItem* FindText(const char* text) const { return FindRenderedText(mManager, text); }

    // The rectangles queued with a cell of a texture, in order.
    std::vector<const GUIRenderItem*> CellItems(const TextureRect& cell) const
    {
        std::vector<const GUIRenderItem*> items;
        for (const GUIRenderItem& item : mManager.GetRenderItems())
        {
            // A cell without a texture matches nothing; otherwise it would match plain untextured
            // rectangles. The edges are compared exactly, so a rectangle showing only part of the
            // cell is left out.
            if (item.mKind == GUIRenderItem::Kind::Rectangle && cell.mTexture != nullptr &&
                item.mTexture == cell.mTexture && item.mTextureRect.left == cell.mLeft &&
                item.mTextureRect.top == cell.mTop && item.mTextureRect.right == cell.mRight &&
                item.mTextureRect.bottom == cell.mBottom)
                items.push_back(&item);
        }
        return items;
    }

    // Lit pixels in a box of the last frame.
    int LitPixels(int left, int top, int right, int bottom) const
    {
        return LitPixelsIn(mPixels, kWidth, left, top, right, bottom);
    }

    // The game-mode messages the client sent since the last call.
    std::vector<std::vector<uint8_t>> TakeSent()
    {
        // The swap leaves the net client's list empty, so a second call without new messages
        // returns nothing.
        std::vector<std::vector<uint8_t>> sent;
        sent.swap(mNet.mSent);
        return sent;
    }

    // Declared first and so destroyed last: the fonts and the manager, which work with its device,
    // go before it.
    DeviceOnWindow mScreen;
    bool mOpen = false;
    FontDescription2 mNormal;
    FontDescription2 mSmall;
    FontDescription2 mChat;
    ClientFonts mSavedFonts;
    unsigned mSavedWidth = 0;
    unsigned mSavedHeight = 0;
    Device3D* mSavedDevice = nullptr;
    NetClientInterface* mSavedNet = nullptr;
    bool mSavedAutoSpawn = true;
    GUIManager2 mManager;
    SentMessages mNet;
    std::vector<uint32_t> mPixels;
};

// The packet starts at the sub-type, without the 128 that ChoiceMessage puts in front: sub-type 3
// with payload 7, 0 gives the bytes 3, 7, 0.
inline NetPacket ModeMessage(uint8_t subType, const std::vector<uint8_t>& payload)
{
    std::vector<uint8_t> bytes{subType};
    bytes.insert(bytes.end(), payload.begin(), payload.end());
    NetPacket packet;
    packet.SetBytes(bytes.data(), unsigned(bytes.size()));
    packet.MarkReceived();
    return packet;
}

// Low byte first: 0x1234 is appended as 34 12.
inline void PutU16(std::vector<uint8_t>& out, uint16_t value)
{
    out.push_back(uint8_t(value));
    out.push_back(uint8_t(value >> 8));
}

// Low byte first, whatever the machine's own order: 0x43000001 is appended as 01 00 00 43.
inline void PutU32(std::vector<uint8_t>& out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(value >> (8 * i)));
}

// The bit pattern is sent, not a converted number: 1.0f is 0x3F800000 and is appended as 00 00 80
// 3F.
inline void PutFloat(std::vector<uint8_t>& out, float value)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &value, 4);
    PutU32(out, bits);
}

// A game-mode message of the client: [128][sub-type][u32 id].
inline std::vector<uint8_t> ChoiceMessage(uint8_t subType, uint32_t id)
{
    // Sub-type 5 with id 0x43000001 gives 80 05 01 00 00 43 in hex, which can be compared directly
    // with an entry of TakeSent.
    std::vector<uint8_t> bytes{128, subType};
    PutU32(bytes, id);
    return bytes;
}

// A packet as the other side reads it: the bytes of a sent message.
inline NetPacket AsReceivedPacket(const std::vector<uint8_t>& bytes)
{
    // The bytes go in unchanged, so a message that begins with 128 still has it as its first byte.
    NetPacket packet;
    packet.SetBytes(bytes.data(), unsigned(bytes.size()));
    packet.MarkReceived();
    return packet;
}
