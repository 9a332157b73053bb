#pragma once
// The GL state the renderer sets, remembered so that a call that would change nothing is
// not made. In the browser every GL call goes out of the module through WebGL's checks
// into the command buffer, which costs the main thread far more than the driver call it
// stands for; most of a frame's state is what the last frame left. Only valid while the
// renderer is the only one to change its context's state, which it is.
#include "render/gl/Gl.hpp"

#include <array>
#include <cstring>

namespace emberlane::render {

class GlState {
public:
    void UseProgram(GLuint program) {
        if (Changed(program_, program)) glUseProgram(program);
    }
    void BindVertexArray(GLuint vao) {
        if (Changed(vao_, vao)) glBindVertexArray(vao);
    }
    // GL_ARRAY_BUFFER only: the element array binding belongs to the vertex array.
    void BindArrayBuffer(GLuint buffer) {
        if (Changed(arrayBuffer_, buffer)) glBindBuffer(GL_ARRAY_BUFFER, buffer);
    }
    // GL_DEPTH_TEST, GL_BLEND or GL_CULL_FACE.
    void Enable(GLenum cap, bool on) {
        Known<bool>* known = cap == GL_DEPTH_TEST ? &depthTest_ : cap == GL_BLEND ? &blend_ : cap == GL_CULL_FACE ? &cull_ : nullptr;
        if (known && !Changed(*known, on)) return;
        if (on) glEnable(cap);
        else glDisable(cap);
    }
    void DepthMask(bool write) {
        if (Changed(depthMask_, write)) glDepthMask(write ? GL_TRUE : GL_FALSE);
    }
    void DepthFunc(GLenum func) {
        if (Changed(depthFunc_, func)) glDepthFunc(func);
    }
    void BlendFunc(GLenum source, GLenum destination) {
        if (Changed(blendFunc_, std::array<GLenum, 2>{source, destination})) glBlendFunc(source, destination);
    }
    void CullFace(GLenum face) {
        if (Changed(cullFace_, face)) glCullFace(face);
    }
    void FrontFace(GLenum winding) {
        if (Changed(frontFace_, winding)) glFrontFace(winding);
    }
    void Viewport(GLint x, GLint y, GLsizei width, GLsizei height) {
        if (Changed(viewport_, std::array<GLint, 4>{x, y, width, height})) glViewport(x, y, width, height);
    }
    void ClearColor(float r, float g, float b, float a) {
        if (Changed(clearColor_, std::array<float, 4>{r, g, b, a})) glClearColor(r, g, b, a);
    }

private:
    template <class T>
    struct Known {
        bool has = false;
        T value{};
    };
    // Bitwise, so that a value the GL was given is never taken for another.
    template <class T>
    static bool Changed(Known<T>& known, const T& want) {
        if (known.has && std::memcmp(&known.value, &want, sizeof want) == 0) return false;
        known.has = true;
        known.value = want;
        return true;
    }

    Known<GLuint> program_, vao_, arrayBuffer_;
    Known<bool> depthTest_, blend_, cull_, depthMask_;
    Known<GLenum> depthFunc_, cullFace_, frontFace_;
    Known<std::array<GLenum, 2>> blendFunc_;
    Known<std::array<GLint, 4>> viewport_;
    Known<std::array<float, 4>> clearColor_;
};

} // namespace emberlane::render
