// Our small page layout: a document of one page holding, top to bottom, paragraphs, blank
// spaces counted in lines and tables of paragraphs, each block with optional insets.
// pdf_render.h lays it out and writes it as PDF.
#pragma once
#include <string>
#include <variant>
#include <vector>

namespace kiosk::ticket {

class FontFamily;

enum class Align { Left, Centre, Right };

struct TextStyle {
  double size_pt = 0;  // 0: the document's default size
  bool bold = false;
};

// Text broken into lines at word boundaries to fit its width, each line placed by `align`.
struct Paragraph {
  std::string text;
  TextStyle style;
  Align align = Align::Left;
};

// Blank vertical space, in lines of the document's default size and line spacing.
struct Space {
  double lines = 1;
};

// Columns share the width in proportion to their weights; a row holds one paragraph per column
// and is as tall as its tallest cell. Nothing is drawn but the text.
class Table {
 public:
  explicit Table(std::vector<double> weights) : weights_(std::move(weights)) {}

  // Appends `cells` as a row; a row whose length is not the number of columns is refused.
  [[nodiscard]] bool push_row(std::vector<Paragraph> cells);

  const std::vector<double>& weights() const { return weights_; }
  const std::vector<std::vector<Paragraph>>& rows() const { return rows_; }

 private:
  std::vector<double> weights_;
  std::vector<std::vector<Paragraph>> rows_;
};

struct Insets {
  double left_mm = 0;
  double right_mm = 0;
  double top_mm = 0;
  double bottom_mm = 0;
};

struct Block {
  std::variant<Paragraph, Space, Table> element;
  Insets insets = {};
};

struct PageSize {
  double width_mm = 0;
  double height_mm = 0;
};

// One page with no margins: the content area is the whole page, starting at its top edge.
class Document {
 public:
  Document(const FontFamily& family, PageSize page, double text_size_pt)
      : family_(&family), page_(page), text_size_pt_(text_size_pt) {}

  void push(Block block) { blocks_.push_back(std::move(block)); }

  const FontFamily& family() const { return *family_; }
  PageSize page() const { return page_; }
  double text_size_pt() const { return text_size_pt_; }
  const std::vector<Block>& blocks() const { return blocks_; }

 private:
  const FontFamily* family_;
  PageSize page_;
  double text_size_pt_;
  std::vector<Block> blocks_;
};

}  // namespace kiosk::ticket
