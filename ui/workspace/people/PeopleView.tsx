import { useId } from "react";
import { firstChars } from "../../core/fields";
import { PersonIcon } from "../../widgets/icons";
import { ImageFace } from "../images/ImageFace";
import { startPortrait } from "../images/imageJobs";
import { imageOf, isGenerating } from "../images/imageStates";
import { idKey, sameId, type CharacterRecord, type ImageState } from "../model/records";
import type { ViewProps } from "../model/store";
import { rovingItem, useRoving } from "../../widgets/useRoving";
import { useSelected } from "../../widgets/useStore";
import { extractCharacters, roleLine } from "./characters";

/** The "people" view: the character cards, or the way to extract them. */
export function PeopleView({ store }: ViewProps) {
  const characters = useSelected(store, (s) => s.characterList);
  const portraits = useSelected(store, (s) => s.portraits);
  const selectedCharacterId = useSelected(store, (s) => s.selectedCharacterId);
  const extracting = useSelected(store, (s) => s.extracting);
  const selected = characters.findIndex((c) => sameId(c.id, selectedCharacterId));
  // The cards are one Tab stop; arrow keys move along them, Enter selects.
  const roving = useRoving("people", characters.length, selected);
  return (
    <>
      <div className="sec">
        <h2>人物库</h2>
        <span className="mt">{characters.length} 个角色</span>
        <span className="sp" />
        {characters.length === 0 && (
          <button
            className="b pri"
            disabled={extracting}
            onClick={() => void extractCharacters(store)}
          >
            {extracting ? "AI 抽取中…" : "✨ 从世界观抽取人物"}
          </button>
        )}
      </div>
      {characters.length === 0 ? (
        <div className="empty-hint" style={{ padding: 50 }}>
          {extracting
            ? "AI 正在从世界观设定中抽取人物…"
            : "还没有人物,点上方按钮让 AI 从世界观抽取"}
        </div>
      ) : (
        <div className="ppl">
          {characters.map((character, position) => (
            <CharacterCard
              key={position}
              character={character}
              state={portraits[idKey(character.id)]}
              selected={sameId(character.id, selectedCharacterId)}
              onPortrait={() => void startPortrait(store, character.id)}
              roving={rovingItem(roving.keys, position, position === roving.stop, () =>
                store.selectCharacter(character.id),
              )}
            />
          ))}
        </div>
      )}
    </>
  );
}

interface CharacterCardProps {
  character: CharacterRecord;
  state: ImageState | undefined;
  selected: boolean;
  onPortrait: () => void;
  roving: ReturnType<typeof rovingItem>;
}

function CharacterCard(props: CharacterCardProps) {
  const { character, state, selected, onPortrait, roving } = props;
  const nameId = `${useId()}-name`;
  const image = imageOf(state);
  const generating = isGenerating(state);
  const silhouette = <PersonIcon className="fa-sil" />;
  let footer;
  if (generating) {
    footer = (
      <span className="pc-state">
        <span className="spin" style={{ width: 13, height: 13 }} /> 出人设图中…
      </span>
    );
  } else if (image) {
    footer = <span className="pc-state ok">● 人设图已生成</span>;
  } else {
    footer = (
      <button
        className="pc-gen"
        onClick={(event) => {
          event.stopPropagation(); // generating does not select the card
          onPortrait();
        }}
      >
        生成人设图 · ¥0.32
      </button>
    );
  }
  return (
    // The whole card takes focus and selects, as a board card does. It holds a button of its
    // own, so it is a named group rather than a button (a button inside a button is lost).
    <div
      className={selected ? "pc sel" : "pc"}
      {...roving}
      role="group"
      aria-roledescription="人物卡"
      aria-labelledby={nameId}
      aria-current={selected || undefined}
    >
      <div className="ph">
        <div className="fa">
          <ImageFace
            state={state}
            placeholder={silhouette}
            generating={<div className="fa-skel" />}
          />
        </div>
        <div className="pm">
          <h4 id={nameId}>{character.name}</h4>
          <span className="ro">{roleLine(character)}</span>
          <div className="de">{firstChars(character.appearance_prompt ?? "", 40)}</div>
        </div>
      </div>
      <div className="pc-foot">{footer}</div>
    </div>
  );
}
