/*
 * Draws pango layouts line by line and run by run, sending CFF runs through a user font and the
 * rest through pango. A pen position moves along the line by each run's width, whichever way the
 * run was drawn. The user face and the real face find each other through cairo user data under two
 * keys, and inside the font callbacks the real face supplies both metrics and outlines. The colour
 * set by the caller is used for runs without their own and is put back after each line.
 */
#include "pdf_text.h"

#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include FT_TRUETYPE_TAGS_H

#include <vector>

namespace plotloom::exporter {
namespace {

// cairo tells user data keys apart by address, so the contents do not matter, but each use needs
// its own object.
const cairo_user_data_key_t kInnerFace{};

struct Inner;
cairo_font_face_t* inner_face(cairo_scaled_font_t* scaled);

// The real font at one unit per em, unhinted: glyph outlines in the user font's own space.
cairo_scaled_font_t* unit_font(cairo_font_face_t* face) {
  cairo_matrix_t identity;
  cairo_matrix_init_identity(&identity);
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_scaled_font_t* font = cairo_scaled_font_create(face, &identity, &identity, options);
  cairo_font_options_destroy(options);
  return font;
}

cairo_status_t init_outlined(cairo_scaled_font_t* scaled, cairo_t*, cairo_font_extents_t* extents) {
  cairo_scaled_font_t* unit = unit_font(inner_face(scaled));
  // Taking the extents from the real font gives the user font the same ascent and descent. A fault
  // in the real font is passed on as the status, which puts the user font in error too.
  cairo_scaled_font_extents(unit, extents);
  const cairo_status_t status = cairo_scaled_font_status(unit);
  cairo_scaled_font_destroy(unit);
  return status;
}

cairo_status_t render_outlined(cairo_scaled_font_t* scaled, unsigned long glyph, cairo_t* cr,
                               cairo_text_extents_t* extents) {
  cairo_scaled_font_t* unit = unit_font(inner_face(scaled));
  // Glyph numbers are the same in both fonts, so the index cairo asks for goes straight to the
  // real font.
  cairo_glyph_t one{glyph, 0, 0};
  cairo_scaled_font_glyph_extents(unit, &one, 1, extents);
  cairo_set_scaled_font(cr, unit);
  cairo_glyph_path(cr, &one, 1);
  // Fills without setting a source, so the glyph takes the colour of the text being shown.
  cairo_fill(cr);
  cairo_scaled_font_destroy(unit);
  return CAIRO_STATUS_SUCCESS;
}

const cairo_user_data_key_t kOutlined{};

struct Inner {
  cairo_font_face_t* real;  // a reference, released with the user font
};

cairo_font_face_t* inner_face(cairo_scaled_font_t* scaled) {
  return static_cast<Inner*>(
             cairo_font_face_get_user_data(cairo_scaled_font_get_font_face(scaled), &kInnerFace))
      ->real;
}

// One user font per real font face, found again through the real face while the user font
// lives (cairo's PDF surface holds it until the file is written), so every run of a font
// shares one subset. The user font holds the real face; the real face only points back.
cairo_font_face_t* outlined_face(cairo_font_face_t* real) {
  if (auto* known =
          static_cast<cairo_font_face_t*>(cairo_font_face_get_user_data(real, &kOutlined)))
    return cairo_font_face_reference(known);
  cairo_font_face_t* face = cairo_user_font_face_create();
  cairo_user_font_face_set_init_func(face, init_outlined);
  cairo_user_font_face_set_render_glyph_func(face, render_outlined);
  cairo_font_face_set_user_data(
      face, &kInnerFace, new Inner{cairo_font_face_reference(real)}, [](void* data) {
        auto* inner = static_cast<Inner*>(data);
        // Clears the pointer back before letting go of the real face. If the real face lives on, a
        // later lookup must not find a user face that is gone.
        cairo_font_face_set_user_data(inner->real, &kOutlined, nullptr, nullptr);
        cairo_font_face_destroy(inner->real);
        delete inner;
      });
  // Stored without a reference and without a destroy function. A counted reference here would tie
  // the two faces in a cycle, and neither would be freed.
  cairo_font_face_set_user_data(real, &kOutlined, face, nullptr);
  return face;
}

void set_run_colour(cairo_t* cr, const PangoGlyphItem* run, cairo_pattern_t* base) {
  // The first foreground attribute found wins. Channels have 16 bits, so 65535 becomes 1.0.
  for (GSList* item = run->item->analysis.extra_attrs; item; item = item->next) {
    const auto* attribute = static_cast<const PangoAttribute*>(item->data);
    if (attribute->klass->type != PANGO_ATTR_FOREGROUND) continue;
    const PangoColor& c = reinterpret_cast<const PangoAttrColor*>(attribute)->color;
    cairo_set_source_rgb(cr, c.red / 65535.0, c.green / 65535.0, c.blue / 65535.0);
    return;
  }
  // The run before may have set its own colour, so a run without one has to set the base again.
  cairo_set_source(cr, base);
}

// The run through the user font, with its text mapped cluster by cluster so it stays text.
void show_outlined_run(cairo_t* cr, const char* text, PangoGlyphItem* run, double x,
                       double baseline, cairo_scaled_font_t* real) {
  std::vector<cairo_glyph_t> glyphs;
  std::vector<cairo_text_cluster_t> clusters;
  PangoGlyphItemIter iter;
  double advance = 0;
  const PangoGlyphInfo* info = run->glyphs->glyphs;
  for (gboolean more = pango_glyph_item_iter_init_start(&iter, run, text); more;
       more = pango_glyph_item_iter_next_cluster(&iter)) {
    int shown = 0;
    const int step = iter.start_glyph <= iter.end_glyph ? 1 : -1;
    for (int i = iter.start_glyph; i != iter.end_glyph; i += step) {
      const double at = advance;
      // Moves the pen before the skip below, so an empty or unknown glyph still leaves its gap.
      // Pango counts 1024 units to one, so a width of 12288 moves the pen by 12.
      advance += double(info[i].geometry.width) / PANGO_SCALE;
      if (info[i].glyph == PANGO_GLYPH_EMPTY || (info[i].glyph & PANGO_GLYPH_UNKNOWN_FLAG))
        continue;
      glyphs.push_back({info[i].glyph, x + at + double(info[i].geometry.x_offset) / PANGO_SCALE,
                        baseline + double(info[i].geometry.y_offset) / PANGO_SCALE});
      ++shown;
    }
    // Recorded even when no glyph is shown, because cairo wants the clusters to cover all the
    // bytes and all the glyphs passed. 如 takes three bytes, so with one glyph it gives {3, 1}.
    clusters.push_back({iter.end_index - iter.start_index, shown});
  }
  cairo_matrix_t matrix;
  // The size is in the font matrix, not in the face, so it has to be carried over to the user
  // font.
  cairo_scaled_font_get_font_matrix(real, &matrix);
  cairo_save(cr);
  cairo_font_face_t* face = outlined_face(cairo_scaled_font_get_font_face(real));
  cairo_set_font_face(cr, face);
  // The context holds its own reference after cairo_set_font_face, so the one from outlined_face
  // is released here.
  cairo_font_face_destroy(face);
  cairo_set_font_matrix(cr, &matrix);
  cairo_show_text_glyphs(cr, text + run->item->offset, run->item->length, glyphs.data(),
                         static_cast<int>(glyphs.size()), clusters.data(),
                         static_cast<int>(clusters.size()),
                         static_cast<cairo_text_cluster_flags_t>(0));
  cairo_restore(cr);
}

}  // namespace

bool is_cff_font(cairo_scaled_font_t* font) {
  if (!font || cairo_scaled_font_get_type(font) != CAIRO_FONT_TYPE_FT) return false;
  FT_Face face = cairo_ft_scaled_font_lock_face(font);
  if (!face) return false;
  FT_ULong length = 0;
  // With no buffer and a length of 0, FreeType reports the table's size without loading it, so a
  // result of 0 means the font has a CFF table.
  const bool cff = FT_IS_SFNT(face) && FT_Load_Sfnt_Table(face, TTAG_CFF, 0, nullptr, &length) == 0;
  // Each successful lock needs this unlock, so no return may come between the two.
  cairo_ft_scaled_font_unlock_face(font);
  return cff;
}

void show_pdf_line(cairo_t* cr, PangoLayoutLine* line, double x, double baseline) {
  const char* text = pango_layout_get_text(line->layout);
  // Held by a reference because setting a run's colour replaces the context's source and could
  // free the pattern.
  cairo_pattern_t* base = cairo_pattern_reference(cairo_get_source(cr));
  for (GSList* item = line->runs; item; item = item->next) {
    auto* run = static_cast<PangoGlyphItem*>(item->data);
    set_run_colour(cr, run, base);
    cairo_scaled_font_t* real =
        pango_cairo_font_get_scaled_font(PANGO_CAIRO_FONT(run->item->analysis.font));
    if (is_cff_font(real)) {
      show_outlined_run(cr, text, run, x, baseline, real);
    } else {
      cairo_move_to(cr, x, baseline);
      pango_cairo_show_glyph_item(cr, text, run);
    }
    x += double(pango_glyph_string_get_width(run->glyphs)) / PANGO_SCALE;
  }
  cairo_set_source(cr, base);
  cairo_pattern_destroy(base);
}

void show_pdf_layout(cairo_t* cr, PangoLayout* layout, double x, double y) {
  // A layout has at least one line even when its text is empty, so the loop may draw before it
  // tests. The line's logical x holds the shift from centring or right alignment.
  PangoLayoutIter* iter = pango_layout_get_iter(layout);
  do {
    PangoRectangle logical;
    pango_layout_iter_get_line_extents(iter, nullptr, &logical);
    show_pdf_line(cr, pango_layout_iter_get_line_readonly(iter),
                  x + double(logical.x) / PANGO_SCALE,
                  y + double(pango_layout_iter_get_baseline(iter)) / PANGO_SCALE);
  } while (pango_layout_iter_next_line(iter));
  pango_layout_iter_free(iter);
}

}  // namespace plotloom::exporter
