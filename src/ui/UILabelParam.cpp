/*
 * Defines the preview statics and forwards PasteTo to PasteOnto, which keeps the order of writes
 * in one place.
 */
#include "ui/UILabelParam.h"

#include "platform/uikit/UILabel.h"

namespace FrameWork {

std::weak_ptr<uikit::UILabel> UILabelParam::mPreviewLabel;
std::shared_ptr<UILabelParam> UILabelParam::mPreviewParam;

void UILabelParam::PasteTo(uikit::UILabel& uiLabel) const {
    PasteOnto(uiLabel);
}

}  // namespace FrameWork
