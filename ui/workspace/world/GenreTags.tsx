/** One tag per genre, in order, inside a row; the world head and the summary style them differently. */
export function GenreTags(props: {
  genres: readonly string[];
  rowClass: string;
  tagClass: string;
}) {
  return (
    <div className={props.rowClass}>
      {props.genres.map((genre, i) => (
        <span className={props.tagClass} key={i}>
          {genre}
        </span>
      ))}
    </div>
  );
}
