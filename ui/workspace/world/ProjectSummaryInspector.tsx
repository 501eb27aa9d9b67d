import { genresOf, textField } from "../../core/fields";
import { PersonIcon } from "../../widgets/icons";
import { InspectorHead } from "../../widgets/InspectorParts";
import { ImageFace } from "../images/ImageFace";
import type { ImageMap } from "../images/imageStates";
import { idKey, type CharacterRecord, type DramaRecord, type Id } from "../model/records";
import { rovingItem, useRoving } from "../../widgets/useRoving";
import { GenreTags } from "./GenreTags";

export interface ProjectSummaryInspectorProps {
  drama: DramaRecord;
  characters: readonly CharacterRecord[];
  portraits: ImageMap;
  /** A chip: select that character and open the "people" view. */
  onOpenCharacter: (id: Id) => void;
}

/** Inspector of the "world" view. */
export function ProjectSummaryInspector({
  drama,
  characters,
  portraits,
  onOpenCharacter,
}: ProjectSummaryInspectorProps) {
  const genres = genresOf(drama.genre);
  // The chips are one Tab stop; arrow keys move along them, Enter opens the character.
  const roving = useRoving("chips", characters.length);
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
                return (
                  <div
                    className="ip-chip"
                    key={i}
                    {...rovingItem(roving.keys, i, i === roving.stop, () =>
                      onOpenCharacter(character.id),
                    )}
                    aria-label={character.name}
                  >
                    <div className="ip-av">
                      <ImageFace
                        state={portraits[idKey(character.id)]}
                        placeholder={<PersonIcon className="fa-sil" />}
                      />
                    </div>
                    <span>{character.name}</span>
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
