#pragma once
// A linked shader program and the uniform locations it was asked for.
#include "render/gl/Gl.hpp"

#include <string>

namespace emberlane::render {

class GlProgram {
public:
    GlProgram() = default;
    ~GlProgram();
    GlProgram(const GlProgram&) = delete;
    GlProgram& operator=(const GlProgram&) = delete;

    // Compiles and links; false with the driver's log in *error.
    bool Build(const char* vertexSource, const char* fragmentSource, std::string* error);
    GLuint Id() const { return program_; }
    GLint Uniform(const char* name) const { return glGetUniformLocation(program_, name); }
    void Use() const { glUseProgram(program_); }

private:
    GLuint program_ = 0;
};

} // namespace emberlane::render
