import { genresOf, textField } from "../../core/fields";
import { renderBibleDoc } from "../../text/render";
import type { ViewProps } from "../model/store";
import { useSelected } from "../../widgets/useStore";
import { GenreTags } from "./GenreTags";

/** The "world" view: the drama's head and its world-setting document. Display only. */
export function WorldView({ store }: ViewProps) {
  const drama = useSelected(store, (s) => s.dramaRecord);
  if (!drama) return null;
  const genres = genresOf(drama.genre);
  const world = textField(drama.style_prompt);
  return (
    <div className="swrap">
      <div className="drama-head">
        <h1 className="dh-title">{textField(drama.title)}</h1>
        <p className="dh-logline">{textField(drama.logline)}</p>
        {genres.length > 0 && <GenreTags genres={genres} rowClass="dh-tags" tagClass="dh-tag" />}
      </div>
      {world ? <div className="bible-doc">{renderBibleDoc(world)}</div> : null}
    </div>
  );
}
