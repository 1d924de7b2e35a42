/*
 * Creates GL buffers after checking their description, with mutable storage for dynamic usage and
 * immutable storage for the rest, and deletes them with their owner.
 */
#include <limits>

#include "gfx/device.h"
#include "gfx/gl_util.h"

namespace gfx {

Buffer::~Buffer() {
    if (gl_) glDeleteBuffers(1, &gl_);
}

RefPtr<Buffer> Device::CreateBuffer(const BufferDesc& desc, const BufferData* data) {
    if (desc.Size == 0 || desc.Size > static_cast<uint64_t>(std::numeric_limits<GLsizeiptr>::max())) return {};
    const void* initial = data ? data->pData : nullptr;
    if (initial && (data->DataSize == 0 || data->DataSize > desc.Size)) return {};
    // Immutable contents must come at creation, since UpdateBuffer and MapBuffer both refuse this
    // usage.
    if (desc.Usage == USAGE_IMMUTABLE && !initial) return {};
    if (desc.Usage == USAGE_DYNAMIC && !(desc.CPUAccessFlags & CPU_ACCESS_WRITE)) return {};

    RefPtr<Buffer> buffer(new Buffer(desc));
    gl::ClearErrors();
    glCreateBuffers(1, &buffer->gl_);
    const auto size = static_cast<GLsizeiptr>(desc.Size);
    if (desc.Usage == USAGE_DYNAMIC) {
        // Mutable storage so that a discarding map can orphan the old contents.
        glNamedBufferData(buffer->gl_, size, nullptr, GL_STREAM_DRAW);
    } else {
        const GLbitfield flags = desc.Usage == USAGE_DEFAULT ? GL_DYNAMIC_STORAGE_BIT : 0;
        if (initial && data->DataSize == desc.Size) {
            glNamedBufferStorage(buffer->gl_, size, initial, flags);
            initial = nullptr;
        } else {
            // With data missing or shorter than the buffer, storage starts unfilled; the flag is
            // needed because glNamedBufferSubData below fails on immutable storage made without
            // it.
            glNamedBufferStorage(buffer->gl_, size, nullptr, flags | GL_DYNAMIC_STORAGE_BIT);
        }
    }
    if (initial) glNamedBufferSubData(buffer->gl_, 0, static_cast<GLsizeiptr>(data->DataSize), initial);
    // Returning here drops the only reference, so the destructor deletes the GL name.
    if (!gl::NoError()) return {};
    gl::Label(GL_BUFFER, buffer->gl_, desc.Name);
    return buffer;
}

}  // namespace gfx
