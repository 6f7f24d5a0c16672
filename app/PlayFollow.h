#pragma once
// A page pane following playback: the cursor and the time marker go with the play position, the view turns with
// it, and playback that has run past the score's last measure is stopped.

class CPagePane;

// One idle step of following; false when the transport stands or plays another document's score (the pane then
// does its own idle work).
bool FollowPlayback(CPagePane& pane);
