/*
 * Draws the list view icons in code, each as a 32 by 32 grid of 32-bit pixels. Each drawing
 * function starts from a fully clear canvas and paints rectangles onto it, later ones covering
 * earlier ones, so the order of the calls shapes the result. The finished pictures are collected
 * in one list on the first request, and their order there gives the numbers that FillListView
 * passes to setIcon, so a new picture belongs at the end.
 */
#include "designer/shell/pictures.h"

#include <cstdint>

namespace designer {

namespace {

constexpr int kSide = 32;
constexpr std::uint32_t kClear = 0x00000000u, kInk = 0xFF202020u, kPaper = 0xFFFFFFFFu, kFolder = 0xFFE8C050u,
                        kBlue = 0xFF3060C0u, kGrey = 0xFFA0A0A0u, kGreen = 0xFF40A040u;

struct Canvas {
    forms::Picture p{kSide, kSide, std::vector<std::uint32_t>(kSide * kSide, kClear)};
    void fill(int x, int y, int w, int h, std::uint32_t c) {
        // The loops stop at the right and bottom edges and the inner test drops negative
        // coordinates, so a rectangle may hang over any side. Pixels are stored row by row: x 5, y
        // 2 is element 69.
        for (int j = y; j < y + h && j < kSide; ++j)
            for (int i = x; i < x + w && i < kSide; ++i)
                if (i >= 0 && j >= 0) p.Pixels[std::size_t(j * kSide + i)] = c;
    }
    void frame(int x, int y, int w, int h, std::uint32_t c) {
        fill(x, y, w, 1, c);
        fill(x, y + h - 1, w, 1, c);
        fill(x, y, 1, h, c);
        fill(x + w - 1, y, 1, h, c);
    }
    // A sheet with a border, the common ground of most pictures.
    void sheet(std::uint32_t paper = kPaper) {
        fill(4, 2, 24, 28, paper);
        frame(4, 2, 24, 28, kInk);
    }
};

forms::Picture Group() {
    Canvas c;
    c.fill(2, 8, 28, 20, kFolder);
    c.fill(2, 5, 12, 4, kFolder);
    c.frame(2, 8, 28, 20, kInk);
    return c.p;
}

forms::Picture Form() {
    Canvas c;
    c.sheet();
    for (int row = 0; row < 5; ++row) {
        c.fill(8, 7 + row * 4, 6, 2, kGrey);
        c.fill(16, 7 + row * 4, 9, 2, kBlue);
    }
    return c.p;
}

forms::Picture Menu() {
    Canvas c;
    c.sheet();
    c.fill(5, 3, 22, 4, kBlue);
    for (int row = 0; row < 5; ++row) c.fill(8, 10 + row * 4, 16, 2, kInk);
    return c.p;
}

forms::Picture Table() {
    Canvas c;
    c.sheet();
    for (int row = 0; row < 6; ++row) c.fill(5, 7 + row * 4, 22, 1, kGrey);
    c.fill(13, 3, 1, 26, kGrey);
    // Painted after the column line, so the header band covers that line's top four rows.
    c.fill(5, 3, 22, 4, kGreen);
    return c.p;
}

forms::Picture Settings() {
    Canvas c;
    c.fill(8, 8, 16, 16, kGrey);
    c.frame(8, 8, 16, 16, kInk);
    // For 4 and 24 this draws the four teeth just outside the body; 14 puts a square in the
    // middle, which the paper-coloured hole then covers.
    for (int k : {4, 14, 24}) {
        c.fill(k, 14, 4, 4, kInk);
        c.fill(14, k, 4, 4, kInk);
    }
    c.fill(13, 13, 6, 6, kPaper);
    return c.p;
}

// Bars of the given widths (in pixels), alternately black and white, on a white label.
forms::Picture Bars(std::initializer_list<int> widths) {
    Canvas c;
    c.fill(2, 6, 28, 20, kPaper);
    c.frame(2, 6, 28, 20, kGrey);
    int x = 4;
    bool black = true;
    // White widths only move x on. For {1, 1, 3} the bars cover column 4 and columns 6 to 8, with
    // column 5 left as paper.
    for (int w : widths) {
        if (black) c.fill(x, 8, w, 16, kInk);
        x += w;
        black = !black;
    }
    return c.p;
}

} // namespace

const forms::PictureList& ListViewPictures() {
    static const forms::PictureList pictures = [] {
        forms::PictureList list;
        list.Add(Group());
        list.Add(Form());
        list.Add(Menu());
        list.Add(Table());
        list.Add(Settings());
        list.Add(Bars({1, 1, 2, 1, 1, 2, 3, 1, 1, 1, 2, 2, 1, 1, 3, 1, 2}));
        list.Add(Bars({1, 1, 3, 1, 1, 1, 3, 1, 1, 1, 3, 3, 1, 1}));
        return list;
    }();
    return pictures;
}

} // namespace designer
