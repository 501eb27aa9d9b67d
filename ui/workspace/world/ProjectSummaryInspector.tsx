import { genresOf, textField } from "../../core/fields";
import { PersonIcon } from "../../widgets/icons";
import { InspectorHead } from "../../widgets/InspectorParts";
import { ImageFace } from "../images/ImageFace";
import { characterAction } from "../model/actions";
import { idKey } from "../model/records";
import type { ViewProps } from "../model/store";
import { rovingItem, useRoving } from "../../widgets/useRoving";
import { useSelected } from "../../widgets/useStore";
import { GenreTags } from "./GenreTags";

/** Inspector of the "world" view; a character chip opens that character (model/actions.ts). */
export function ProjectSummaryInspector({ store }: ViewProps) {
  const drama = useSelected(store, (s) => s.dramaRecord);
  const characters = useSelected(store, (s) => s.characterList);
  const portraits = useSelected(store, (s) => s.portraits);
  // The chips are one Tab stop; arrow keys move along them, Enter opens the character.
  const roving = useRoving("chips", characters.length);
  if (!drama) return null;
  const genres = genresOf(drama.genre);
  return (
    <>
      <InspectorHead title="项目概要">
        <div className="sub">{textField(drama.title)}</div>
      </InspectorHead>
      <div className="ibody">
        <div className="fld">
          <label>一句话故事</label>
          <div className="ins-text">{textField(drama.logline) || "—"}</div>
        </div>
        <div className="fld">
          <label>题材</label>
          {genres.length > 0 ? (
            <GenreTags genres={genres} rowClass="ins-tags" tagClass="ins-tag" />
          ) : (
            <div className="ins-text">—</div>
          )}
        </div>
        <div className="fld">
          <label>世界观版本</label>
          <div className="ins-text">v1 · 最新</div>
        </div>
        <div className="fld">
          <label>关联角色{characters.length > 0 ? ` · ${characters.length}` : ""}</label>
          {characters.length > 0 ? (
            <div className="ins-people">
              {characters.map((character, i) => {
                const chip = characterAction(character);
                return (
                  <div
                    className="ip-chip"
                    key={i}
                    {...rovingItem(roving.keys, i, i === roving.stop, () => chip.perform(store))}
                    aria-label={chip.label}
                  >
                    <div className="ip-av">
                      <ImageFace
                        state={portraits[idKey(character.id)]}
                        placeholder={<PersonIcon className="fa-sil" />}
                      />
                    </div>
                    <span>{chip.label}</span>
                  </div>
                );
              })}
            </div>
          ) : (
            <div className="ins-text">还没抽取人物</div>
          )}
        </div>
      </div>
    </>
  );
}
