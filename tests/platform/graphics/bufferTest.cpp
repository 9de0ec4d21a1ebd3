/*
 * Checks the bounds, locking and drawing of the GPU vertex and index buffers. The first two tests
 * run on the null device and look only at return values and the device-lost callback. The
 * parameterised test runs on both backends: it fills two buffers, draws from them inside a scene,
 * reads the pixels back and then checks that refused draws leave the statistics alone. Each buffer
 * is declared after its device, so it is destroyed first.
 */
#include "graphicsTestSupport.h"

#include "platform/graphics/indexBuffer.h"
#include "platform/graphics/vertexBuffer.h"

#include <cstring>

namespace
{
// Three floats, a packed colour and two floats make 12 + 4 + 8 = 24 bytes, the stride the tests
// give to VertexBuffer.
struct Vertex142
{
    float mX, mY, mZ;
    uint32_t mColour;
    float mU, mV;
};
static_assert(sizeof(Vertex142) == 24);

TEST(GpuBuffers, WritesAndLocksStayInsideTheBuffer)
{
    DeviceOnWindow open;
    ASSERT_TRUE(open.Open(false));
    VertexBuffer vertices(open.mDevice.get(), 24, 10, 0);
    Vertex142 v[3] = {};
    // The buffer holds 10 vertices: 7 + 3 ends exactly at the end and passes, 8 + 3 = 11 does not.
    EXPECT_TRUE(vertices.Write(7, v, 3));
    EXPECT_FALSE(vertices.Write(8, v, 3));
    // A start beyond the end is refused even when nothing would be written.
    EXPECT_FALSE(vertices.Write(11, v, 0));
    EXPECT_FALSE(vertices.Write(0, nullptr, 1));
    void* memory = vertices.Lock(10);
    ASSERT_NE(memory, nullptr);
    EXPECT_EQ(vertices.Lock(1), nullptr) << "locked once";
    EXPECT_FALSE(vertices.Write(0, v, 1)) << "no write while locked";
    vertices.Unlock();
    EXPECT_EQ(vertices.Lock(11), nullptr);

    IndexBuffer indices(open.mDevice.get(), 2, 6, 1);
    uint16_t six[6] = {0, 1, 2, 3, 4, 5};
    EXPECT_TRUE(indices.Write(0, six, 6));
    EXPECT_FALSE(indices.Write(1, six, 6));
    IndexBuffer wide(open.mDevice.get(), 4, 6, 0);
    EXPECT_EQ(wide.GetCount(), 0u) << "only 16-bit indices";
}

// The callback is a plain function without a context argument, so it records its buffer here.
VertexBuffer* gRefilled = nullptr;
void Refill(VertexBuffer* buffer)
{
    gRefilled = buffer;
}

TEST(GpuBuffers, ResettingTheDeviceCallsTheDeviceLostCallback)
{
    DeviceOnWindow open;
    ASSERT_TRUE(open.Open(false));
    VertexBuffer vertices(open.mDevice.get(), 24, 4, 0);
    vertices.SetOnDeviceLostCallback(Refill);
    gRefilled = nullptr;
    // No release came before this call, so acquiring must not report a loss; only the release and
    // acquire pair below does.
    EXPECT_TRUE(open.mDevice->AcquireDevice());
    EXPECT_EQ(gRefilled, nullptr) << "nothing was lost";
    open.mDevice->ReleaseDevice();
    EXPECT_TRUE(open.mDevice->AcquireDevice());
    EXPECT_EQ(gRefilled, &vertices);
}

// Two quads in one vertex buffer; the second is drawn through its base vertex.
class BuffersBothBackends : public ::testing::TestWithParam<bool>
{
protected:
    void SetUp() override
    {
        if (!mOpen.Open(GetParam(), 32, 32))
            GTEST_SKIP() << "no display for an OpenGL window";
    }
    DeviceOnWindow mOpen;
};

TEST_P(BuffersBothBackends, RenderBuffersDrawsFromTheBaseVertex)
{
    Device3D& device = *mOpen.mDevice;
    VertexBuffer vertices(&device, 24, 8, 0);
    IndexBuffer indices(&device, 2, 6, 1);
    Vertex142 quads[8] = {
        {-1, 1, 0.5f, 0xFFFF0000, 0, 0},  {1, 1, 0.5f, 0xFFFF0000, 0, 0},  {-1, -1, 0.5f, 0xFFFF0000, 0, 0},
        {1, -1, 0.5f, 0xFFFF0000, 0, 0},  {-1, 1, 0.5f, 0xFF00FF00, 0, 0}, {1, 1, 0.5f, 0xFF00FF00, 0, 0},
        {-1, -1, 0.5f, 0xFF00FF00, 0, 0}, {1, -1, 0.5f, 0xFF00FF00, 0, 0},
    };
    ASSERT_TRUE(vertices.Write(0, quads, 8));
    uint16_t quad[6] = {0, 1, 2, 2, 1, 3};
    ASSERT_TRUE(indices.Write(0, quad, 6));
    ASSERT_TRUE(device.SceneBegin());
    device.SceneClear(0xFF000000);
    // Base vertex 4 is added to each index, so indices 0 to 3 read vertices 4 to 7, the green
    // quad. A red pixel would mean that the base was ignored.
    ASSERT_TRUE(device.RenderBuffers(&vertices, &indices, 0x142, 4, 4, 0, 2));
    std::vector<uint32_t> pixels;
    unsigned width, height;
    ASSERT_TRUE(device.ReadPixels(pixels, width, height));
    EXPECT_EQ(pixels[16 * 32 + 16], GetParam() ? 0xFF00FF00u : 0xFF000000u);

    // Base 6 plus 4 vertices reaches 10 of 8. In the next call, start index 3 plus two triangles
    // of 3 indices reaches 9 of 6.
    EXPECT_FALSE(device.RenderBuffers(&vertices, &indices, 0x142, 6, 4, 0, 2)) << "vertices beyond the buffer";
    EXPECT_FALSE(device.RenderBuffers(&vertices, &indices, 0x142, 0, 4, 3, 2)) << "indices beyond the buffer";
    EXPECT_FALSE(device.RenderBuffers(&vertices, &indices, 0x152, 0, 4, 0, 2)) << "stride of another format";
    EXPECT_EQ(device.GetStatistics().mTriangles, 2u);
    EXPECT_EQ(device.GetStatistics().mStaticTriangles, 2u) << "drawn from the device's buffers";
    EXPECT_EQ(device.GetStatistics().mDynamicDraws, 0u);
}

INSTANTIATE_TEST_SUITE_P(Backends, BuffersBothBackends, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "OpenGL" : "Null"; });
} // namespace
