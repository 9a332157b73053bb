/*
 * Builds shader programs and holds back uniform calls that would send the same bytes again. Build
 * compiles both stages through Compile, links them and keeps only the program. Each GlUniform
 * compares with what went through that object itself, and its program must be in use when a value
 * is set, since glUniform calls write to the current program.
 */
#include "render/gl/GlProgram.hpp"

#include <cstring>
#include <vector>

namespace emberlane::render {

namespace {

GLuint Compile(GLenum kind, const char* source, std::string* error) {
    const GLuint s = glCreateShader(kind);
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        GLint length = 0;
        glGetShaderiv(s, GL_INFO_LOG_LENGTH, &length);
        // At least one byte, so log.data() is a terminated string even when the driver reports no
        // log.
        std::vector<char> log(static_cast<std::size_t>(length > 1 ? length : 1));
        glGetShaderInfoLog(s, static_cast<GLsizei>(log.size()), nullptr, log.data());
        if (error) *error = std::string(kind == GL_VERTEX_SHADER ? "vertex shader: " : "fragment shader: ") + log.data();
        glDeleteShader(s);
        return 0;
    }
    return s;
}

} // namespace

bool GlUniform::Changed(Kind kind, std::initializer_list<float> values) {
    // A location the program does not have takes nothing: the call would be ignored.
    if (at_ < 0) return false;
    const std::size_t bytes = values.size() * sizeof(float);
    // The kind is checked too: last_ starts as zeros, so without it a first value of 0 would be
    // taken as already sent.
    if (kind_ == kind && std::memcmp(last_.data(), values.begin(), bytes) == 0) return false;
    kind_ = kind;
    std::memcpy(last_.data(), values.begin(), bytes);
    return true;
}

void GlUniform::SetMatrix(const float* m) {
    if (at_ < 0) return;
    if (kind_ == Kind::Mat4 && std::memcmp(last_.data(), m, sizeof last_) == 0) return;
    kind_ = Kind::Mat4;
    std::memcpy(last_.data(), m, sizeof last_);
    glUniformMatrix4fv(at_, 1, GL_FALSE, m);
}

GlProgram::~GlProgram() {
    if (program_) glDeleteProgram(program_);
}

bool GlProgram::Build(const char* vertexSource, const char* fragmentSource, std::string* error) {
    const GLuint vs = Compile(GL_VERTEX_SHADER, vertexSource, error);
    if (!vs) return false;
    const GLuint fs = Compile(GL_FRAGMENT_SHADER, fragmentSource, error);
    if (!fs) {
        glDeleteShader(vs);
        return false;
    }
    program_ = glCreateProgram();
    glAttachShader(program_, vs);
    glAttachShader(program_, fs);
    glLinkProgram(program_);
    // An attached shader is only marked for deletion here and goes when the program does.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program_, GL_LINK_STATUS, &ok);
    if (!ok) {
        GLint length = 0;
        glGetProgramiv(program_, GL_INFO_LOG_LENGTH, &length);
        std::vector<char> log(static_cast<std::size_t>(length > 1 ? length : 1));
        glGetProgramInfoLog(program_, static_cast<GLsizei>(log.size()), nullptr, log.data());
        if (error) *error = std::string("link: ") + log.data();
        glDeleteProgram(program_);
        // Keeps the destructor from deleting the same name again.
        program_ = 0;
        return false;
    }
    return true;
}

} // namespace emberlane::render
