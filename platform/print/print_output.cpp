// The two file forms of a job: plain text rows, and a minimal PDF (one
// Courier text object a page, rows placed at their cells).
#include <cstdio>
#include <string>
#include <vector>

#include "platform/print/printer_dc.h"

namespace platform {

namespace {

// Only blanks are cut, so a tab at the end stays. A row of nothing but blanks becomes empty, which
// the PDF form then skips.
std::string TrimmedRow(const std::string& row) {
  const size_t end = row.find_last_not_of(' ');
  return end == std::string::npos ? std::string() : row.substr(0, end + 1);
}

// Parentheses delimit a PDF string and a backslash escapes inside it, so these three get a
// backslash. Bytes outside 32..126 become '?' one for one, so the text after them keeps its
// column.
std::string PdfEscaped(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '(' || c == ')' || c == '\\') out += '\\';
    out += (static_cast<unsigned char>(c) < 32 || static_cast<unsigned char>(c) > 126) ? '?' : c;
  }
  return out;
}

// Fixed notation, because PDF numbers have no exponent form: 595.2756 becomes 595.28.
std::string Number(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", v);
  return text;
}

}  // namespace

std::string PrintJobText(const std::vector<std::vector<std::string>>& pages) {
  std::string out;
  for (const auto& page : pages) {
    for (const std::string& row : page) out += TrimmedRow(row) + "\n";
    // Written after the last page too; a page without rows is this line alone.
    out += "\f\n";
  }
  return out;
}

std::string PrintJobPdf(const std::vector<std::vector<std::string>>& pages, const PrinterDeviceMode& mode,
                        const PrinterTextMetrics& metrics) {
  // A device unit is a tenth of a millimetre: 72 / 254 points.
  constexpr double kPoints = 72.0 / 254.0;
  // The A4 defaults, 2100 by 2970, come to 595.28 by 841.89 points.
  const double width = mode.paperWidth * kPoints, height = mode.paperLength * kPoints;
  const double line = (metrics.height + metrics.externalLeading) * kPoints;
  // A cell 20 units wide is 5.67 points, which gives a font size of 9.45.
  const double fontSize = metrics.averageCharWidth * kPoints / 0.6;  // Courier's cell is 0.6 em wide

  std::vector<std::string> objects;  // object n + 1 at index n
  objects.push_back("<< /Type /Catalog /Pages 2 0 R >>");
  objects.push_back("");  // the page tree, once the pages are known
  objects.push_back("<< /Type /Font /Subtype /Type1 /BaseFont /Courier >>");
  std::string kids;
  for (const auto& page : pages) {
    std::string content = "BT /F1 " + Number(fontSize) + " Tf\n";
    for (size_t r = 0; r < page.size(); ++r) {
      const std::string row = TrimmedRow(page[r]);
      if (row.empty()) continue;
      // PDF measures y upwards from the bottom edge, so row 0 has its baseline one line below the
      // top: 841.89 - 11.34 = 830.55 for a height of 40.
      const double y = height - (double(r) + 1) * line;
      content += "1 0 0 1 0 " + Number(y) + " Tm (" + PdfEscaped(row) + ") Tj\n";
    }
    content += "ET\n";
    objects.push_back("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "endstream");
    // The size right after a push is the number of the object just added: the first page has its
    // content in 4 and itself in 5, the second in 6 and 7, so the kids read 5 and 7.
    const size_t contentObject = objects.size();
    objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + Number(width) + " " + Number(height) +
                      "] /Resources << /Font << /F1 3 0 R >> >> /Contents " + std::to_string(contentObject) +
                      " 0 R >>");
    kids += std::to_string(objects.size()) + " 0 R ";
  }
  objects[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages.size()) + " >>";

  std::string out = "%PDF-1.4\n";
  std::vector<size_t> offsets;
  for (size_t i = 0; i < objects.size(); ++i) {
    // Taken before the object is appended, because the table must point at the first byte of its
    // "n 0 obj" line.
    offsets.push_back(out.size());
    out += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const size_t xref = out.size();
  out += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
  for (size_t at : offsets) {
    char entry[24];
    // An entry must be exactly 20 bytes, the blank before the newline included, since readers find
    // entry n by its position.
    std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", at);
    out += entry;
  }
  out += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
         std::to_string(xref) + "\n%%EOF\n";
  return out;
}

}  // namespace platform
