// Writes mesh files of the game's own format (see platform/graphics/README.md).
//
//   meshTool obj <input.obj> <output>        a Wavefront OBJ model (v, vt, vn,
//                                            f; polygons become fans)
//   meshTool dome <output> <radius> <rings> <segments>
//                                            a sky dome seen from inside
//   meshTool box <output> <x> <y> <z>        a box of that size round the origin
//
// Every mesh is written in format 0x152 (position, normal, white colour,
// texture coordinate).
#include "tools/content/meshBuilder.h"
#include "tools/content/meshFiles.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace
{
bool Write(const char* path, const MeshFiles::PlainMesh& mesh)
{
    std::vector<uint8_t> bytes;
    std::string error;
    if (!MeshBuilder::EncodeMesh(MeshBuilder::kPlainFormat, mesh.mVertices.data(), mesh.mVertices.size(), mesh.mIndices,
                                 bytes, error))
    {
        fprintf(stderr, "meshTool: %s\n", error.c_str());
        return false;
    }
    FILE* file = fopen(path, "wb");
    if (file == nullptr)
    {
        fprintf(stderr, "meshTool: cannot write %s\n", path);
        return false;
    }
    bool written = fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    written = fclose(file) == 0 && written;
    printf("%s: %zu triangles, %zu vertices\n", path, mesh.mIndices.size() / 3, mesh.mVertices.size());
    return written;
}

bool Made(bool made, const std::string& error, const char* output, const MeshFiles::PlainMesh& mesh)
{
    if (!made)
    {
        fprintf(stderr, "meshTool: %s\n", error.c_str());
        return false;
    }
    return Write(output, mesh);
}
} // namespace

int main(int argc, char** argv)
{
    const std::string command = argc > 1 ? argv[1] : "";
    MeshFiles::PlainMesh mesh;
    std::string error;
    if (command == "obj" && argc == 4)
    {
        std::ifstream in(argv[2]);
        if (!in)
        {
            fprintf(stderr, "meshTool: cannot read %s\n", argv[2]);
            return 1;
        }
        return Made(MeshFiles::ObjMesh(in, mesh, error), error, argv[3], mesh) ? 0 : 1;
    }
    if (command == "dome" && argc == 6)
    {
        const bool made = MeshFiles::DomeMesh(float(atof(argv[3])), atoi(argv[4]), atoi(argv[5]), mesh, error);
        return Made(made, error, argv[2], mesh) ? 0 : 1;
    }
    if (command == "box" && argc == 6)
        return Write(argv[2], MeshFiles::BoxMesh(float(atof(argv[3])), float(atof(argv[4])), float(atof(argv[5])))) ? 0
                                                                                                                    : 1;
    fprintf(stderr, "usage: meshTool obj <input.obj> <output> | dome <output> <radius> <rings> <segments> | "
                    "box <output> <x> <y> <z>\n");
    return 2;
}
