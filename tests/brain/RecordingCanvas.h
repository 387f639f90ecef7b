// A canvas that keeps a list of what was drawn and with which pen and brush, so tests can read
// a drawing operation by operation. Text is 6 pixels a character wide and 10 high.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "brain/Canvas.h"

namespace vexa {

class RecordingCanvas : public TCanvas {
  public:
    enum class Kind { Rectangle, FillRect, Line, Text };

    struct Op {
        Kind kind;
        TRect rect;  // the rectangle; a line's start and end; a text's top-left corner
        TPen pen;
        TColor brush;
        int fontSize;
        std::string text;
        friend bool operator==(const Op&, const Op&) = default;
    };

    static constexpr int kCharWidth = 6;
    static constexpr int kTextHeight = 10;

    void Rectangle(const TRect& rect) override { Record(Kind::Rectangle, rect); }
    void FillRect(const TRect& rect) override { Record(Kind::FillRect, rect); }
    void LineTo(int x, int y) override {
        Record(Kind::Line, {penX_, penY_, x, y});
        MoveTo(x, y);
    }
    void TextOut(int x, int y, std::string_view text) override {
        Record(Kind::Text, {x, y, x, y}, std::string(text));
    }
    TTextExtent TextExtent(std::string_view text) override {
        return {static_cast<int>(text.size()) * kCharWidth, kTextHeight};
    }

    // What was drawn, read as the picture is read: painting put off is done first.
    std::vector<Op>& Ops() {
        Settle();
        return ops_;
    }
    std::vector<Op> Of(Kind kind) {
        std::vector<Op> found;
        for (const Op& op : Ops())
            if (op.kind == kind) found.push_back(op);
        return found;
    }

  private:
    void Record(Kind kind, const TRect& rect, std::string text = {}) {
        ops_.push_back({kind, rect, Pen, Brush.Color, FontSize, std::move(text)});
    }

    std::vector<Op> ops_;
};

}  // namespace vexa
