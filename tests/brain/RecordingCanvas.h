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

    TTextExtent TextExtent(std::string_view text) override {
        return {static_cast<int>(text.size()) * kCharWidth, kTextHeight};
    }

    // What was drawn, read as the picture is read: the painting waiting on the canvas is done
    // first.
    std::vector<Op>& Ops() {
        Flush();
        return ops_;
    }
    // What was drawn so far, with nothing done for the read.
    const std::vector<Op>& DrawnSoFar() const { return ops_; }
    std::vector<Op> Of(Kind kind) {
        std::vector<Op> found;
        for (const Op& op : Ops())
            if (op.kind == kind) found.push_back(op);
        return found;
    }

  protected:
    void PaintRectangle(const TRect& rect) override { Record(Kind::Rectangle, rect); }
    void PaintFill(const TRect& rect) override { Record(Kind::FillRect, rect); }
    void PaintLine(int fromX, int fromY, int toX, int toY) override {
        Record(Kind::Line, {fromX, fromY, toX, toY});
    }
    void PaintText(int x, int y, std::string_view text) override {
        Record(Kind::Text, {x, y, x, y}, std::string(text));
    }

  private:
    void Record(Kind kind, const TRect& rect, std::string text = {}) {
        ops_.push_back({kind, rect, Pen(), Brush().Color, FontSize(), std::move(text)});
    }

    std::vector<Op> ops_;
};

}  // namespace vexa
