#pragma once
// A linked shader program and the uniform locations it was asked for.
#include "render/gl/Gl.hpp"

#include <array>
#include <string>

namespace emberlane::render {

// A uniform's location with the value it was last given: a value it already holds is not
// sent again (a program keeps its uniforms while other programs draw). Compared bit for
// bit, so the shader always sees exactly what it was given.
class GlUniform {
public:
    GlUniform() = default;
    explicit GlUniform(GLint location) : at_(location) {}
    void Set(float x) {
        if (Changed(Kind::F1, {x})) glUniform1f(at_, x);
    }
    void Set(float x, float y) {
        if (Changed(Kind::F2, {x, y})) glUniform2f(at_, x, y);
    }
    void Set(float x, float y, float z) {
        if (Changed(Kind::F3, {x, y, z})) glUniform3f(at_, x, y, z);
    }
    void SetInt(GLint i) {
        if (Changed(Kind::I1, {static_cast<float>(i)})) glUniform1i(at_, i);
    }
    // A column-major 4x4 matrix.
    void SetMatrix(const float* m);

private:
    enum class Kind : unsigned char { None, F1, F2, F3, I1, Mat4 };
    bool Changed(Kind kind, std::initializer_list<float> values);
    GLint at_ = -1;
    Kind kind_ = Kind::None;
    std::array<float, 16> last_{};
};

class GlProgram {
public:
    GlProgram() = default;
    ~GlProgram();
    GlProgram(const GlProgram&) = delete;
    GlProgram& operator=(const GlProgram&) = delete;

    // Compiles and links; false with the driver's log in *error.
    bool Build(const char* vertexSource, const char* fragmentSource, std::string* error);
    GLuint Id() const { return program_; }
    GlUniform Uniform(const char* name) const { return GlUniform(glGetUniformLocation(program_, name)); }
    void Use() const { glUseProgram(program_); }

private:
    GLuint program_ = 0;
};

} // namespace emberlane::render
