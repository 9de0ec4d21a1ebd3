#pragma once

class Device3D;
class Texture;

// The alpha source of the terrain's normal-map texture.
constexpr const char* kBlackTextureName = "system/textures/black.dds";
// The terrain's source textures when the level names none.
constexpr const char* kDefaultTerrainNormalTextureName = "data/textures/hm_totalkit_bump.dds";
constexpr const char* kDefaultTerrainDiffuseTextureName = "data/textures/hm_totalkit.dds";
constexpr const char* kDefaultTerrainSpecularTextureName = "data/textures/hm_totalkit_specular.dds";

// The terrain's generated textures: the diffuse colour with the specular
// strength as alpha (sampler stage 0 of the terrain shader) and the normal
// map (stage 1). Each is made or refreshed in temporary/ when missing or
// older than a source, then loaded; the normal map only when the shader
// quality setting is not 0 (null otherwise). A texture that cannot be
// loaded is null, with a log line.
void CreateTerrainTextures(Device3D* device, const char* diffuseName, const char* specularName, const char* normalName,
                           Texture*& diffuseSpecular, Texture*& normalMap);
