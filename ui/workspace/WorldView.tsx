import { renderBibleDoc } from "../text/render";
import type { DramaRecord } from "./records";

/** The "world" view: the drama's head and its world-setting document. Display only. */
export function WorldView({ drama }: { drama: DramaRecord }) {
  const genres = drama.genre ?? [];
  return (
    <div className="swrap">
      <div className="drama-head">
        <h1 className="dh-title">{drama.title}</h1>
        <p className="dh-logline">{drama.logline}</p>
        {genres.length > 0 && (
          <div className="dh-tags">
            {genres.map((genre, i) => (
              <span className="dh-tag" key={i}>
                {genre}
              </span>
            ))}
          </div>
        )}
      </div>
      {drama.style_prompt ? (
        <div className="bible-doc">{renderBibleDoc(drama.style_prompt)}</div>
      ) : null}
    </div>
  );
}
