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

    std::vector<Op> Of(Kind kind) const {
        std::vector<Op> found;
        for (const Op& op : ops)
            if (op.kind == kind) found.push_back(op);
        return found;
    }

    std::vector<Op> ops;

  private:
    void Record(Kind kind, const TRect& rect, std::string text = {}) {
        ops.push_back({kind, rect, Pen, Brush.Color, FontSize, std::move(text)});
    }
};

}  // namespace vexa
