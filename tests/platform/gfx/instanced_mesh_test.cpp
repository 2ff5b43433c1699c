/*
 * Draws instanced quads and material quads with small shaders and checks the pixels they leave.
 * Programs come either from ShaderLibrary, which reads files that a ShaderDir wrote to a temporary
 * folder, or from build_fragment with a source string. A Material then joins the program to its
 * uniform values and blend mode, and the Canvas draws with it inside render. Failed builds,
 * culling, clipping and data texture limits are covered too, and GlTest checks after each test
 * that no GL error is left.
 */
#include "platform/gfx/instanced_mesh.h"

#include <filesystem>
#include <fstream>
#include <vector>

#include "gl_fixture.h"
#include "pixel_helpers.h"
#include "platform/gfx/resources.h"
#include "platform/gfx/shader.h"

namespace zibble::gfx::test {
namespace {

// Places instance i at the point in texel (i mod tex_w, i div tex_w) of a
// float data texture, the way the snake and pellet shaders do.
constexpr const char* kPlacedVert = R"(
uniform sampler2D pos_tex;
uniform int tex_w;
uniform float quad_size;
out vec4 v_color;
void main() {
    int i = gl_InstanceID;
    vec2 p = texelFetch(pos_tex, ivec2(i % tex_w, i / tex_w), 0).xy;
    vec3 c = u_view * (u_model * vec3(a_pos * quad_size + p, 1.0));
    v_color = vec4(i_custom.rgb, 1.0) * u_modulate;
    gl_Position = vec4(c.xy, 0.0, 1.0);
}
)";
// The input name has to match the output of kPlacedVert, or the two stages do not link. Neither
// source declares a version, a_pos, i_custom or the u_ uniforms, so the library has to put those
// in front.
constexpr const char* kPlacedFrag = R"(
in vec4 v_color;
out vec4 o_color;
void main() { o_color = v_color; }
)";

// A temporary shader folder that lives as long as the object and is deleted with all its files.
// The name depends only on the process id, so keep one alive at a time: a second would share the
// folder and lose it when the first is destroyed.
class ShaderDir {
  public:
    ShaderDir() {
        dir_ = std::filesystem::temp_directory_path() /
               ("zibble_shaders_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
    }
    ~ShaderDir() { std::filesystem::remove_all(dir_); }
    void write(const std::string& file, const std::string& text) {
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before a library can read it.
        std::ofstream(dir_ / file) << text;
    }
    std::string path() const { return dir_.string(); }

  private:
    std::filesystem::path dir_;
};

class InstancedPixels : public GlTest {};

TEST_F(InstancedPixels, InstancesPlacedFromDataTexture) {
    ShaderDir dir;
    dir.write("placed.vert", kPlacedVert);
    dir.write("placed.frag", kPlacedFrag);
    ShaderLibrary lib(dir.path());
    auto prog = lib.get("placed");
    ASSERT_TRUE(prog) << ShaderProgram::last_error();
    EXPECT_EQ(lib.get("placed"), prog);  // cached

    // Six instances on a 4-texel-wide texture (two rows), drawn 6 units wide.
    const std::vector<Vec2> where = {{8, 8}, {24, 8}, {40, 8}, {56, 8}, {8, 40}, {24, 40}};
    // Eight texels of two floats hold 16 values, while the six points give 12. Point 4 lands in
    // texel (4 mod 4, 4 div 4) = (0, 1), the start of the second row.
    auto data = DataTexture::create(4, 2, 2);
    ASSERT_TRUE(data);
    std::vector<float> texels;
    for (Vec2 p : where)
        texels.insert(texels.end(), {p.x, p.y});
    data->upload(texels);  // short by two texels: padded with zeros

    InstancedQuadMesh mesh(6);
    // Even instances are blue and odd ones red, so a pixel shows which kind of instance reached
    // it.
    for (int i = 0; i < 6; ++i)
        mesh.set_instance_custom(i, i % 2 ? 1.0f : 0.0f, 0, i % 2 ? 0 : 1.0f, 0);
    mesh.set_visible_count(5);

    Material mat(prog);
    mat.set("pos_tex", std::static_pointer_cast<TextureBase>(data));
    // Has to equal the width the texture was created with, since the shader derives both column
    // and row from it.
    mat.set("tex_w", 4);
    mat.set("quad_size", 6.0f);
    Image img = render(64, 64, Color::white(), [&](Canvas& c) { c.draw_mesh(mesh, mat); });
    EXPECT_TRUE(near_pixel(img, 8, 8, {0, 0, 255, 255}));
    EXPECT_TRUE(near_pixel(img, 24, 8, kRed));
    EXPECT_TRUE(near_pixel(img, 56, 8, kRed));
    EXPECT_TRUE(near_pixel(img, 8, 40, {0, 0, 255, 255}));  // second texture row
    EXPECT_TRUE(near_pixel(img, 24, 40, kWhite));           // sixth instance: not visible
    EXPECT_TRUE(near_pixel(img, 16, 24, kWhite));
}

TEST_F(InstancedPixels, StandardVertexStageUsesInstanceTransformsAndBounds) {
    // Only a fragment stage is given, so v_uv, v_custom and v_color have to come from the standard
    // vertex stage under exactly these names.
    auto prog = ShaderProgram::build_fragment(R"(
in vec2 v_uv;
in vec4 v_custom;
in vec4 v_color;
uniform vec4 tint;
out vec4 o_color;
void main() { o_color = vec4(tint.rgb * v_custom.x, 1.0) * v_color; }
)");
    ASSERT_TRUE(prog) << ShaderProgram::last_error();
    InstancedQuadMesh mesh(2);
    mesh.set_instance_transform(0, Transform2D::make({16, 16}, 0, {10, 10}));
    // The turn of 0.3 is about the quad's own centre, so the sample at (48, 48) stays inside it.
    mesh.set_instance_transform(1, Transform2D::make({48, 48}, 0.3f, {10, 10}));
    mesh.set_instance_custom(0, 1, 0, 0, 0);
    // The shader multiplies the tint by v_custom.x, so this instance comes out at half green, 128.
    mesh.set_instance_custom(1, 0.5f, 0, 0, 0);
    mesh.set_bounds(Rect2(0, 0, 64, 64));
    Material mat(prog);
    mat.set("tint", Color(0, 1, 0));
    Image img = render(64, 64, Color::white(), [&](Canvas& c) { c.draw_mesh(mesh, mat); });
    EXPECT_TRUE(near_pixel(img, 16, 16, {0, 255, 0, 255}));
    EXPECT_TRUE(near_pixel(img, 48, 48, {0, 128, 0, 255}));
    EXPECT_TRUE(near_pixel(img, 32, 32, kWhite));

    // Bounds that miss the target skip the draw, so even instances placed on
    // screen are not drawn: the mesh's owner culls by its declared bounds.
    mesh.set_bounds(Rect2(500, 500, 10, 10));
    Image culled = render(64, 64, Color::white(), [&](Canvas& c) { c.draw_mesh(mesh, mat); });
    EXPECT_TRUE(near_pixel(culled, 16, 16, kWhite));
}

TEST_F(InstancedPixels, BrokenShaderReportsAndDrawsNothing) {
    auto bad = ShaderProgram::build_fragment("this is not glsl");
    EXPECT_FALSE(bad);
    // The error text is shared by all programs, so it is read before the next failing call can
    // replace it.
    EXPECT_NE(ShaderProgram::last_error().find("fragment"), std::string::npos);
    ShaderLibrary lib("/nonexistent");
    EXPECT_FALSE(lib.get("floor"));
    // A material without a program must make draw_mesh do nothing, leaving the white background
    // and no GL error.
    Material none;
    InstancedQuadMesh mesh(1);
    Image img = render(8, 8, Color::white(), [&](Canvas& c) { c.draw_mesh(mesh, none); });
    EXPECT_TRUE(near_pixel(img, 4, 4, kWhite));
}

TEST_F(InstancedPixels, LibraryExpandsIncludesOfItsFolder) {
    ShaderDir dir;
    // GLSL has no #include of its own, so the library expands it as text. This file includes
    // another one, so the expansion has to go on inside included text.
    dir.write("tint.glsl",
              "#include \"red.glsl\"\nvec4 tint() { return vec4(red(), 0.0, 1.0, 1.0); }\n");
    dir.write("red.glsl", "float red() { return 1.0; }\n");
    // The directive is indented here, so blanks before it have to be accepted.
    dir.write("shared.frag",
              "out vec4 o_color;\n  #include \"tint.glsl\"\nvoid main() { o_color = tint(); }\n");
    dir.write("broken.frag", "out vec4 o_color;\n#include \"absent.glsl\"\nvoid main() {}\n");
    ShaderLibrary lib(dir.path());
    // There is no shared.vert in the folder, unlike the placed pair above, so the fragment file
    // has to be paired with the standard vertex stage.
    auto prog = lib.get("shared");
    ASSERT_TRUE(prog) << ShaderProgram::last_error();
    Material mat(prog);
    Image img = render(8, 8, Color::white(), [&](Canvas& c) {
        c.draw_quad(mat, Transform2D::make({4, 4}, 0, {8, 8}));
    });
    EXPECT_TRUE(near_pixel(img, 4, 4, {255, 0, 255, 255}));
    EXPECT_FALSE(lib.get("broken"));
    EXPECT_NE(ShaderProgram::last_error().find("absent.glsl"), std::string::npos);
    // With an include missing, source gives nothing at all, not a partly expanded text.
    EXPECT_FALSE(lib.source("broken.frag"));
}

TEST_F(InstancedPixels, QuadWithMaterialAndBlendModes) {
    auto prog = ShaderProgram::build_fragment(R"(
in vec2 v_world;
uniform vec4 color;
out vec4 o_color;
void main() { o_color = color; }
)");
    ASSERT_TRUE(prog);
    // The colour is added as it is and the background is scaled by 1 - alpha. On white, red gives
    // 0.5 + 0.5 = 1 and green 0 + 0.5, hence 255 and 128.
    Material premul(prog, BlendMode::Premultiplied);
    premul.set("color", Color(0.5f, 0, 0, 0.5f));  // premultiplied half red
    Material add(prog, BlendMode::Add);
    add.set("color", Color(0, 1, 0, 0.5f));
    Image img = render(32, 16, Color::white(), [&](Canvas& c) {
        c.draw_quad(premul, Transform2D::make({8, 8}, 0, {16, 16}));
        c.draw_quad(add, Transform2D::make({24, 8}, 0, {16, 16}));
    });
    EXPECT_TRUE(near_pixel(img, 8, 8, {255, 128, 128, 255}));
    EXPECT_TRUE(near_pixel(img, 24, 8, {255, 255, 255, 255}));  // white cannot get brighter
}

// A material draw obeys the canvas's clip, also when nothing else was drawn
// since the clip was pushed, and the shapes after it keep theirs.
TEST_F(InstancedPixels, MaterialDrawsStayInsideTheClip) {
    auto prog = ShaderProgram::build_fragment(R"(
in vec2 v_world;
out vec4 o_color;
void main() { o_color = vec4(0.0, 0.0, 0.0, 1.0); }
)");
    ASSERT_TRUE(prog);
    Material black(prog);
    Image img = render(32, 32, Color::white(), [&](Canvas& c) {
        c.push_clip(Rect2(0, 0, 16, 32));
        // Spans x 0 to 32 and y 0 to 16, so only the clip can keep the sample at (28, 4) white.
        c.draw_quad(black, Transform2D::make({16, 8}, 0, {32, 16}));
        c.draw_rect(Rect2(0, 16, 32, 16), Color(1, 0, 0));
        c.pop_clip();
    });
    EXPECT_TRUE(near_pixel(img, 4, 4, kBlack));
    EXPECT_TRUE(near_pixel(img, 28, 4, kWhite));
    EXPECT_TRUE(near_pixel(img, 4, 28, kRed));
    EXPECT_TRUE(near_pixel(img, 28, 28, kWhite));
}

TEST_F(InstancedPixels, DataTextureLimitsAndRows) {
    EXPECT_FALSE(DataTexture::create(0, 4));
    // Three channels are refused, as is a zero width above; create returns null for both.
    EXPECT_FALSE(DataTexture::create(4, 4, 3));
    auto t = DataTexture::create(320, 6, 2);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->float_count(), 320u * 6 * 2);
    // One full row: 320 texels of two floats.
    std::vector<float> row(640, 1.5f);
    t->upload_rows(4, 1, row);
    // Rows run from 0 to 5. OpenGL would raise an error for row 9, which the check in TearDown
    // would report, so the call has to be dropped before it gets there.
    t->upload_rows(9, 1, row);  // past the end: ignored
}

}  // namespace
}  // namespace zibble::gfx::test
