/*
 * Turns drawing commands into OpenGL state changes and calls. Targets, pipeline, resources and
 * buffers are set first, then a draw is issued; vertex and index buffers are only remembered until
 * then, because their bindings belong to the pipeline's vertex array. The height of the current
 * target is kept from SetRenderTargets so that SetViewport can flip top-left coordinates into GL's
 * bottom-left ones. Clears override the write masks and the scissor test, then put back what the
 * current pipeline asks for. Requests that fail a check are dropped without an error report.
 */
#include "gfx/device.h"
#include "gfx/gl_util.h"

namespace gfx {

namespace {

// The framebuffer of a colour and/or depth texture, made on first use; 0 when incomplete.
GLuint TextureFramebuffer(Texture* color, Texture* depth, uint64_t depthSerial, std::map<uint64_t, uint32_t>& cache,
                          GLuint colorName, GLuint depthName, bool depthHasStencil) {
    // The cache belongs to the colour texture when there is one, keyed by the serial of its depth
    // partner (0 for none); a depth texture on its own uses key 0 of its own cache.
    const uint64_t key = color ? depthSerial : 0;
    auto it = cache.find(key);
    if (it != cache.end()) return it->second;
    GLuint fbo = 0;
    glCreateFramebuffers(1, &fbo);
    if (color) glNamedFramebufferTexture(fbo, GL_COLOR_ATTACHMENT0, colorName, 0);
    if (depth)
        glNamedFramebufferTexture(fbo, depthHasStencil ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT, depthName, 0);
    // A framebuffer without colour must name GL_NONE here, or its draw buffer would point at an
    // empty attachment.
    glNamedFramebufferDrawBuffer(fbo, color ? GL_COLOR_ATTACHMENT0 : GL_NONE);
    glNamedFramebufferReadBuffer(fbo, color ? GL_COLOR_ATTACHMENT0 : GL_NONE);
    if (glCheckNamedFramebufferStatus(fbo, GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        // An incomplete framebuffer is not cached, so the next request builds and tests it again.
        glDeleteFramebuffers(1, &fbo);
        return 0;
    }
    cache.emplace(key, fbo);
    return fbo;
}

}  // namespace

// Framebuffer 0 is the window's own. The viewport is reset to the full target, so a smaller one
// has to be set after this call.
void Context::SetRenderTargets(SwapChain& swapChain) {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    const SwapChainDesc& d = swapChain.GetDesc();
    targetHeight_ = d.Height;
    glViewport(0, 0, static_cast<GLsizei>(d.Width), static_cast<GLsizei>(d.Height));
}

// Binds the first colour view and the depth view; further colour views are ignored. Any rejected
// combination returns before the bind, leaving the previous target, its height and its viewport in
// force.
void Context::SetRenderTargets(uint32_t numRenderTargets, TextureView* const* renderTargets,
                               TextureView* depthStencil) {
    TextureView* color = numRenderTargets > 0 && renderTargets ? renderTargets[0] : nullptr;
    if (color && color->GetViewType() != TEXTURE_VIEW_RENDER_TARGET) return;
    if (depthStencil && depthStencil->GetViewType() != TEXTURE_VIEW_DEPTH_STENCIL) return;
    if (!color && !depthStencil) return;
    const bool swapChainColor = color && color->GetSwapChain();
    const bool swapChainDepth = depthStencil && depthStencil->GetSwapChain();
    if (swapChainColor || swapChainDepth) {
        // Textures cannot be attached to the default framebuffer, so a swap chain view may not be
        // paired with a texture view.
        if ((color && !swapChainColor) || (depthStencil && !swapChainDepth)) return;
        SwapChain* swapChain = swapChainColor ? color->GetSwapChain() : depthStencil->GetSwapChain();
        SetRenderTargets(*swapChain);
        return;
    }
    Texture* colorTex = color ? color->GetTexture() : nullptr;
    Texture* depthTex = depthStencil ? depthStencil->GetTexture() : nullptr;
    // The owner supplies both the framebuffer cache and the size of the target; colour takes
    // precedence over depth.
    Texture* owner = colorTex ? colorTex : depthTex;
    const bool stencil = depthTex && gl::GetFormatInfo(depthTex->desc_.Format).stencil;
    const GLuint fbo = TextureFramebuffer(colorTex, depthTex, depthTex ? depthTex->serial_ : 0, owner->framebuffers_,
                                          colorTex ? colorTex->gl_ : 0, depthTex ? depthTex->gl_ : 0, stencil);
    if (!fbo) return;
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    targetHeight_ = owner->desc_.Height;
    glViewport(0, 0, static_cast<GLsizei>(owner->desc_.Width), static_cast<GLsizei>(owner->desc_.Height));
}

namespace {

// A pipeline made for a linear colour format writes its values unconverted, also into an sRGB
// back buffer (as through a linear view of it); one made for an sRGB format encodes them.
void ApplyColourEncoding(const GraphicsPipelineDesc& d) {
    // Without a colour format there is nothing to choose by, so the current encoding setting
    // stays.
    if (d.NumRenderTargets == 0 || d.RTVFormat == TEX_FORMAT_UNKNOWN) return;
    if (gl::IsSrgb(d.RTVFormat))
        glEnable(GL_FRAMEBUFFER_SRGB);
    else
        glDisable(GL_FRAMEBUFFER_SRGB);
}

}  // namespace

// Puts back the state that a clear overrides, reading it from the current pipeline. With no
// pipeline the masks stay open, while the scissor test still follows the last recorded flag.
void Context::RestoreWriteMasks() {
    if (PipelineState* pso = Pso()) {
        const GraphicsPipelineDesc& d = pso->desc_;
        ApplyColourEncoding(d);
        const uint8_t m = d.BlendDesc.RenderTargetWriteMask;
        glColorMaski(0, (m & COLOR_MASK_RED) != 0, (m & COLOR_MASK_GREEN) != 0, (m & COLOR_MASK_BLUE) != 0,
                     (m & COLOR_MASK_ALPHA) != 0);
        glDepthMask(d.DepthStencilDesc.DepthEnable && d.DepthStencilDesc.DepthWriteEnable ? GL_TRUE : GL_FALSE);
    }
    if (scissorEnabled_) glEnable(GL_SCISSOR_TEST);
}

void Context::ClearRenderTarget(const float rgba[4]) {
    // A clear encodes its colour into an sRGB target, whichever pipeline ran last.
    glEnable(GL_FRAMEBUFFER_SRGB);
    // glClear obeys the scissor box and the colour mask, so both are opened to reach the whole
    // target.
    glDisable(GL_SCISSOR_TEST);
    glColorMaski(0, GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(rgba[0], rgba[1], rgba[2], rgba[3]);
    glClear(GL_COLOR_BUFFER_BIT);
    RestoreWriteMasks();
}

// The view only decides whether the clear runs; the colour goes to the framebuffer bound at that
// moment, so the target must be set beforehand.
void Context::ClearRenderTarget(TextureView* view, const float rgba[4]) {
    if (view && view->GetViewType() == TEXTURE_VIEW_RENDER_TARGET) ClearRenderTarget(rgba);
}

void Context::ClearDepthStencil(float depth, uint8_t stencil) {
    glDisable(GL_SCISSOR_TEST);
    // A depth clear writes nothing while the depth mask is off, as it is after a pipeline that
    // only tests depth.
    glDepthMask(GL_TRUE);
    glStencilMask(0xFF);
    glClearDepthf(depth);
    glClearStencil(stencil);
    glClear(GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    RestoreWriteMasks();
}

// Also resets stencil to 0, and like the colour version acts on the bound framebuffer.
void Context::ClearDepthStencil(TextureView* view, float depth) {
    if (view && view->GetViewType() == TEXTURE_VIEW_DEPTH_STENCIL) ClearDepthStencil(depth, 0);
}

void Context::SetViewport(const Viewport& v) {
    // Flips the origin from top to bottom: in a target 720 high, a viewport at top 100 with height
    // 200 starts at y = 720 - 300 = 420.
    const float y = static_cast<float>(targetHeight_) - (v.TopLeftY + v.Height);
    glViewportIndexedf(0, v.TopLeftX, y, v.Width, v.Height);
    glDepthRangeIndexed(0, v.MinDepth, v.MaxDepth);
}

void Context::SetScissorRect(const Rect& r, uint32_t, uint32_t renderTargetHeight) {
    // The same flip, but with the height passed in: at height 600, top 10 and bottom 50 give y =
    // 550 and a box 40 high.
    glScissor(r.left, static_cast<GLint>(renderTargetHeight) - r.bottom, r.right - r.left, r.bottom - r.top);
}

// Applies the whole fixed state of a pipeline. The context keeps only a weak pointer, so it does
// not extend the pipeline's life; null forgets the pipeline but leaves the GL state as it was.
void Context::SetPipelineState(PipelineState* pso) {
    pso_ = pso ? pso->weak_from_this() : std::weak_ptr<PipelineState>();
    if (!pso) return;
    const GraphicsPipelineDesc& d = pso->desc_;
    glUseProgram(pso->program_);
    glBindVertexArray(pso->vao_);
    ApplyColourEncoding(d);

    const RenderTargetBlendDesc& b = d.BlendDesc;
    if (b.BlendEnable) {
        glEnablei(GL_BLEND, 0);
        glBlendFuncSeparatei(0, gl::BlendFactor(b.SrcBlend), gl::BlendFactor(b.DestBlend),
                             gl::BlendFactor(b.SrcBlendAlpha), gl::BlendFactor(b.DestBlendAlpha));
        glBlendEquationSeparatei(0, gl::BlendOperation(b.BlendOp), gl::BlendOperation(b.BlendOpAlpha));
    } else {
        glDisablei(GL_BLEND, 0);
    }

    const RasterizerStateDesc& r = d.RasterizerDesc;
    if (r.CullMode == CULL_MODE_NONE) {
        glDisable(GL_CULL_FACE);
    } else {
        glEnable(GL_CULL_FACE);
        glCullFace(r.CullMode == CULL_MODE_FRONT ? GL_FRONT : GL_BACK);
    }
    glFrontFace(r.FrontCounterClockwise ? GL_CCW : GL_CW);
    // Depth clamping is the opposite of clipping: while it is on, geometry beyond the near and far
    // planes is kept and its depth clamped.
    if (r.DepthClipEnable) glDisable(GL_DEPTH_CLAMP);
    else glEnable(GL_DEPTH_CLAMP);
    scissorEnabled_ = r.ScissorEnable;
    if (scissorEnabled_) glEnable(GL_SCISSOR_TEST);
    else glDisable(GL_SCISSOR_TEST);

    const DepthStencilStateDesc& ds = d.DepthStencilDesc;
    if (ds.DepthEnable) {
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(gl::ComparisonFunc(ds.DepthFunc));
    } else {
        glDisable(GL_DEPTH_TEST);
    }
    glDisable(GL_STENCIL_TEST);
    // Must come after pso_ and scissorEnabled_ are set, since both are read there; this is also
    // where the pipeline's colour and depth masks take effect.
    RestoreWriteMasks();
}

void Context::SetVertexBuffer(Buffer* buffer, uint64_t offset) {
    vertexBuffer_ = buffer;
    vertexOffset_ = offset;
}

void Context::SetIndexBuffer(Buffer* buffer, uint64_t offset) {
    indexBuffer_ = buffer;
    indexOffset_ = offset;
}

void Context::CommitShaderResources(ShaderResourceBinding* binding) {
    const std::shared_ptr<PipelineState> pso = pso_.lock();
    // A binding made for another pipeline is accepted when the layout keys are equal, because
    // slots then mean the same thing in both.
    if (!pso || !binding || binding->pso_->layoutKey_ != pso->layoutKey_) return;
    for (const PipelineState::Resource& r : pso->resources_) {
        // Static resources come from the pipeline and the others from the binding. An empty slot
        // binds 0, which removes whatever an earlier commit left there.
        const bool isStatic = r.type == SHADER_RESOURCE_VARIABLE_TYPE_STATIC;
        if (r.kind == ShaderResourceVariable::Kind::ConstantBuffer) {
            const RefPtr<Buffer>& buffer = isStatic ? pso->staticBuffers_[r.slot] : binding->buffers_[r.slot];
            glBindBufferBase(GL_UNIFORM_BUFFER, r.slot, buffer ? buffer->gl_ : 0);
        } else {
            const RefPtr<TextureView>& view = isStatic ? pso->staticTextures_[r.slot] : binding->textures_[r.slot];
            glBindTextureUnit(r.slot, view ? view->GetTexture()->gl_ : 0);
            glBindSampler(r.slot, pso->samplers_[r.slot]);
        }
    }
}

// Checks the remembered vertex buffer and attaches it to the pipeline's vertex array; false means
// that the draw must be skipped.
bool Context::BindVertices(uint64_t verticesNeeded) {
    const PipelineState* pso = Pso();
    if (!pso) return false;
    // A pipeline without vertex inputs needs no buffer, so its shader can work from the vertex
    // index alone.
    if (pso->desc_.InputLayout.empty()) return true;
    if (!vertexBuffer_ || !(vertexBuffer_->desc_.BindFlags & BIND_VERTEX_BUFFER) || vertexBuffer_->mapped_) return false;
    // Offset 64 with 3 vertices of 32 bytes needs a buffer of at least 160 bytes. Indexed draws
    // pass 0 vertices, which checks the offset alone.
    if (vertexOffset_ + verticesNeeded * pso->stride_ > vertexBuffer_->desc_.Size) return false;
    glVertexArrayVertexBuffer(pso->vao_, 0, vertexBuffer_->gl_, static_cast<GLintptr>(vertexOffset_),
                              static_cast<GLsizei>(pso->stride_));
    return true;
}

void Context::Draw(uint32_t numVertices) {
    if (numVertices == 0 || !BindVertices(numVertices)) return;
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(numVertices));
}

void Context::DrawIndexed(uint32_t numIndices) {
    if (numIndices == 0 || !indexBuffer_ || !(indexBuffer_->desc_.BindFlags & BIND_INDEX_BUFFER)) return;
    // Indices are 32-bit, hence 4 bytes each; widening before the multiplication keeps a large
    // count from wrapping.
    if (indexOffset_ + uint64_t(numIndices) * 4 > indexBuffer_->desc_.Size) return;
    // Indices beyond the vertex buffer read zeros under GL's robust access; the callers check them.
    if (!BindVertices(0)) return;
    // The element buffer is part of the vertex array's state, so it is attached for each draw.
    // BindVertices has already established that a pipeline is set.
    glVertexArrayElementBuffer(Pso()->vao_, indexBuffer_->gl_);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(numIndices), GL_UNSIGNED_INT,
                   reinterpret_cast<const void*>(static_cast<uintptr_t>(indexOffset_)));
}

// Maps the whole of a dynamic buffer for writing. Null comes back for any other usage or map type,
// for a buffer already mapped, or when GL fails; mapped_ is set only on success, and BindVertices
// refuses the buffer until it is unmapped.
void* Context::MapBuffer(Buffer* buffer, MAP_TYPE type, MAP_FLAGS flags) {
    if (!buffer || type != MAP_WRITE || buffer->mapped_ || buffer->desc_.Usage != USAGE_DYNAMIC) return nullptr;
    GLbitfield access = GL_MAP_WRITE_BIT;
    if (flags & MAP_FLAG_DISCARD) access |= GL_MAP_INVALIDATE_BUFFER_BIT;
    void* p = glMapNamedBufferRange(buffer->gl_, 0, static_cast<GLsizeiptr>(buffer->desc_.Size), access);
    buffer->mapped_ = p != nullptr;
    return p;
}

void Context::UnmapBuffer(Buffer* buffer) {
    if (!buffer || !buffer->mapped_) return;
    glUnmapNamedBuffer(buffer->gl_);
    buffer->mapped_ = false;
}

bool Context::UpdateBuffer(Buffer* buffer, uint64_t offset, uint64_t size, const void* data) {
    // Only default usage is sure to have been created with GL_DYNAMIC_STORAGE_BIT, which this kind
    // of update needs.
    if (!buffer || !data || buffer->desc_.Usage != USAGE_DEFAULT) return false;
    // Comparing size with the room left after offset avoids the overflow that offset + size could
    // cause.
    if (size == 0 || offset > buffer->desc_.Size || size > buffer->desc_.Size - offset) return false;
    glNamedBufferSubData(buffer->gl_, static_cast<GLintptr>(offset), static_cast<GLsizeiptr>(size), data);
    return true;
}

void Context::Flush() { glFlush(); }

}  // namespace gfx
