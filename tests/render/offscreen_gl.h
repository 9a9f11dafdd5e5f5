#pragma once
// An offscreen OpenGL compatibility context with a framebuffer of a given size, for drawing
// frames in tests and benchmarks without a window.
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <memory>

#include "ui/qt/view_host.h"

namespace vekt::testing {

class OffscreenGl {
public:
    OffscreenGl(int w, int h) {
        surface_.setFormat(ViewHost::surface_format());
        surface_.create();
        context_.setFormat(ViewHost::surface_format());
        ok_ = context_.create() && context_.makeCurrent(&surface_);
        if (!ok_) return;
        QOpenGLFramebufferObjectFormat f;
        f.setAttachment(QOpenGLFramebufferObject::CombinedDepthStencil);
        fbo_ = std::make_unique<QOpenGLFramebufferObject>(w, h, f);
        ok_ = fbo_->isValid() && fbo_->bind();
    }
    ~OffscreenGl() {
        if (fbo_) fbo_->release();
        fbo_.reset();
        context_.doneCurrent();
    }
    bool ok() const { return ok_; }

private:
    QOffscreenSurface surface_;
    QOpenGLContext context_;
    std::unique_ptr<QOpenGLFramebufferObject> fbo_;
    bool ok_ = false;
};

}  // namespace vekt::testing
