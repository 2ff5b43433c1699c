/*
 * Keeps instance data in a CPU array and copies it to a GL buffer only when a draw asks for it.
 * The setters write the array and raise a dirty flag; prepare() builds the vertex array on first
 * use, uploads if the flag is set and returns the array's name without leaving it bound. GL
 * objects are therefore created, used and deleted with the context current, while the setters make
 * no GL calls.
 */
#include "platform/gfx/instanced_mesh.h"

#include <algorithm>
#include <cstring>

namespace zibble::gfx {

namespace {

constexpr float kQuad[] = {
    // x, y, u, v (triangle strip)
    -0.5f, -0.5f, 0.0f, 0.0f,  //
    0.5f,  -0.5f, 1.0f, 0.0f,  //
    -0.5f, 0.5f,  0.0f, 1.0f,  //
    0.5f,  0.5f,  1.0f, 1.0f,
};

void write_identity(float* p) {
    const float id[InstancedQuadMesh::kStride] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0};
    std::memcpy(p, id, sizeof(id));
}

}  // namespace

// Creates the buffer on first use and again if the name is no longer a buffer in the current
// context. It is bound only when created, so callers bind it themselves.
GLuint unit_quad_buffer() {
    // One per context; the game runs one context for its whole life.
    static GLuint vbo = 0;
    if (!vbo || !glIsBuffer(vbo)) {
        glGenBuffers(1, &vbo);
        glBindBuffer(GL_ARRAY_BUFFER, vbo);
        glBufferData(GL_ARRAY_BUFFER, sizeof(kQuad), kQuad, GL_STATIC_DRAW);
    }
    return vbo;
}

InstancedQuadMesh::InstancedQuadMesh(int instance_count) {
    set_instance_count(instance_count);
}

InstancedQuadMesh::~InstancedQuadMesh() {
    if (ibo_) glDeleteBuffers(1, &ibo_);
    if (vao_) glDeleteVertexArrays(1, &vao_);
}

void InstancedQuadMesh::set_instance_count(int count) {
    count_ = std::max(count, 0);
    data_.assign(static_cast<size_t>(count_) * kStride, 0.0f);
    for (int i = 0; i < count_; ++i)
        write_identity(&data_[static_cast<size_t>(i) * kStride]);
    dirty_ = true;
}

// Any negative setting means all. The limit outlives a resize, so it is capped here: 50 visible of
// 20 instances gives 20.
int InstancedQuadMesh::visible_count() const {
    return visible_ < 0 ? count_ : std::min(visible_, count_);
}

void InstancedQuadMesh::set_instance_transform(int index, const Transform2D& t) {
    if (index < 0 || index >= count_) return;
    float* p = &data_[static_cast<size_t>(index) * kStride];
    // The axes are stored as rows, not columns, to match the shader's two vec4 inputs; an origin
    // of (5, 7) goes to slots 3 and 7.
    p[0] = t.x_axis.x;
    p[1] = t.y_axis.x;
    p[2] = 0.0f;
    p[3] = t.origin.x;
    p[4] = t.x_axis.y;
    p[5] = t.y_axis.y;
    p[6] = 0.0f;
    p[7] = t.origin.y;
    dirty_ = true;
}

void InstancedQuadMesh::set_instance_custom(int index, float a, float b, float c, float d) {
    if (index < 0 || index >= count_) return;
    float* p = &data_[static_cast<size_t>(index) * kStride + 8];
    p[0] = a;
    p[1] = b;
    p[2] = c;
    p[3] = d;
    dirty_ = true;
}

void InstancedQuadMesh::set_buffer(std::span<const float> data) {
    // Whole instances only, and never past the array: 30 floats count as 24, so two instances are
    // replaced.
    size_t n = std::min(data.size() / kStride * kStride, data_.size());
    if (n) std::memcpy(data_.data(), data.data(), n * sizeof(float));
    dirty_ = true;
}

GLuint InstancedQuadMesh::prepare() const {
    if (!vao_) {
        glGenVertexArrays(1, &vao_);
        glGenBuffers(1, &ibo_);
        glBindVertexArray(vao_);
        // An attribute pointer remembers the buffer bound at the time of the call, so the quad has
        // to be bound for locations 0 and 1 and the instance buffer for 2 to 4.
        glBindBuffer(GL_ARRAY_BUFFER, unit_quad_buffer());
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 16, nullptr);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 16, reinterpret_cast<void*>(8));
        glBindBuffer(GL_ARRAY_BUFFER, ibo_);
        for (GLuint k = 0; k < 3; ++k) {
            glEnableVertexAttribArray(2 + k);
            glVertexAttribPointer(2 + k, 4, GL_FLOAT, GL_FALSE, kStride * sizeof(float),
                                  reinterpret_cast<void*>(k * 4 * sizeof(float)));
            // Advances once per instance instead of once per vertex.
            glVertexAttribDivisor(2 + k, 1);
        }
        glBindVertexArray(0);
        dirty_ = true;
    }
    if (dirty_) {
        glBindBuffer(GL_ARRAY_BUFFER, ibo_);
        // Reserves room for at least one instance, so the buffer has storage even when the mesh is
        // empty.
        size_t bytes = std::max<size_t>(data_.size(), kStride) * sizeof(float);
        // Storage only grows. Reallocating keeps the buffer's name, so the pointers recorded in
        // the vertex array stay valid.
        if (bytes > gpu_cap_) {
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes), nullptr, GL_DYNAMIC_DRAW);
            gpu_cap_ = bytes;
        }
        if (!data_.empty())
            glBufferSubData(GL_ARRAY_BUFFER, 0,
                            static_cast<GLsizeiptr>(data_.size() * sizeof(float)), data_.data());
        dirty_ = false;
    }
    return vao_;
}

}  // namespace zibble::gfx
