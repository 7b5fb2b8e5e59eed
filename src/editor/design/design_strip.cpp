// The order of the rows is the order of the strip.
#include "editor/design/design_strip.h"

namespace calvetta::editor {

namespace {

constexpr StripButton kStrip[] = {
    {"newDocumentButton", "document-new", Text::DesignNewTip, StripKind::NewDocument, nullptr, false},
    {"openHtmlButton", "document-open", Text::DesignOpenTip, StripKind::OpenHtml, nullptr, false},
    {"saveHtmlButton", "document-save-as", Text::DesignSaveTip, StripKind::SaveHtml, nullptr, false},
    {"cutButton", "edit-cut", Text::DesignCutTip, StripKind::PageAction, "cut", true},
    {"copyButton", "edit-copy", Text::DesignCopyTip, StripKind::PageAction, "copy", false},
    {"pasteButton", "edit-paste", Text::DesignPasteTip, StripKind::PageAction, "paste", false},
    {"deleteButton", "edit-delete", Text::DesignDeleteTip, StripKind::Command, "forwardDelete", false},
    {"fontButton", "preferences-desktop-font", Text::DesignFontTip, StripKind::FontFace, "fontName", true},
    {"fontSizeButton", "format-font-size-more", Text::DesignFontSizeTip, StripKind::FontSize, "fontSize",
     false},
    {"textColourButton", "format-text-color", Text::DesignTextColourTip, StripKind::TextColour, "foreColor",
     false},
    {"removeFormatButton", "edit-clear-all", Text::DesignRemoveFormatTip, StripKind::Command, "removeFormat",
     false},
    {"boldButton", "format-text-bold", Text::DesignBoldTip, StripKind::Command, "bold", false},
    {"italicButton", "format-text-italic", Text::DesignItalicTip, StripKind::Command, "italic", false},
    {"underlineButton", "format-text-underline", Text::DesignUnderlineTip, StripKind::Command, "underline",
     false},
    {"alignLeftButton", "format-justify-left", Text::DesignAlignLeftTip, StripKind::Command, "justifyLeft",
     false},
    {"centreButton", "format-justify-center", Text::DesignCentreTip, StripKind::Command, "justifyCenter",
     false},
    {"alignRightButton", "format-justify-right", Text::DesignAlignRightTip, StripKind::Command,
     "justifyRight", false},
    {"indentButton", "format-indent-more", Text::DesignIndentTip, StripKind::Command, "indent", false},
    {"outdentButton", "format-indent-less", Text::DesignOutdentTip, StripKind::Command, "outdent", false},
    {"numberedListButton", "format-list-ordered", Text::DesignNumberedTip, StripKind::Command,
     "insertOrderedList", false},
    {"bulletedListButton", "format-list-unordered", Text::DesignBulletedTip, StripKind::Command,
     "insertUnorderedList", false},
    {"imageButton", "insert-image", Text::DesignImageTip, StripKind::Image, "insertImage", false},
    {"lineButton", "insert-horizontal-rule", Text::DesignLineTip, StripKind::Command, "insertHorizontalRule",
     false},
    {"linkButton", "insert-link", Text::DesignLinkTip, StripKind::Link, "createLink", false},
    {"externalEditorButton", "document-edit", Text::DesignExternalTip, StripKind::ExternalEditor, nullptr,
     true},
    {"helpButton", "help-contents", Text::DesignHelpTip, StripKind::Help, nullptr, false},
};

constexpr const char* kMailFontFaces[] = {"Arial",  "Courier New",     "Georgia",      "Helvetica",
                                          "Tahoma", "Times New Roman", "Trebuchet MS", "Verdana"};

} // namespace

std::span<const StripButton> DesignStrip()
{
    return kStrip;
}

std::span<const char* const> MailFontFaces()
{
    return kMailFontFaces;
}

} // namespace calvetta::editor
